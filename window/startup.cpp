#include "startup.h"

#include <version.h>

#include <QApplication>
#include <QFont>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

namespace startup {

void setUpApplication()
{
    QApplication::setApplicationName(QString::fromUtf8(vorandel::AppTitle));
    QApplication::setApplicationVersion(QString::fromUtf8(vorandel::VersionText));

    QLocale::setDefault(QLocale(QLocale::French, QLocale::France));
    auto *toolkitFrench = new QTranslator(qApp);
    if (toolkitFrench->load(QLocale(QLocale::French), QStringLiteral("qtbase"), QStringLiteral("_"),
                            QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QApplication::installTranslator(toolkitFrench);
    else
        delete toolkitFrench;

    QFont font = QApplication::font();
    font.setPointSizeF(8.25);
    QApplication::setFont(font);
}

} // namespace startup
