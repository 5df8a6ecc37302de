#include "window/vorandelform.h"

#include <version.h>

#include <QApplication>
#include <QFont>
#include <QLibraryInfo>
#include <QLocale>
#include <QScreen>
#include <QStyle>
#include <QTranslator>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QString::fromUtf8(vorandel::AppTitle));
    QApplication::setApplicationVersion(QStringLiteral("%1.%2.%3")
                                            .arg(vorandel::VersionMajor)
                                            .arg(vorandel::VersionMinor)
                                            .arg(vorandel::VersionRevision));

    // The game speaks French, and so do the toolkit's own buttons and menus.
    QLocale::setDefault(QLocale(QLocale::French, QLocale::France));
    QTranslator toolkitFrench;
    if (toolkitFrench.load(QLocale(QLocale::French), QStringLiteral("qtbase"), QStringLiteral("_"),
                           QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QApplication::installTranslator(&toolkitFrench);

    // The windows are laid out in twips for a small dialog font: use one.
    QFont font = QApplication::font();
    font.setPointSizeF(8.25);
    QApplication::setFont(font);

    VorandelForm form;
    // Start-up position: the centre of the screen.
    if (const QScreen *screen = form.screen())
        form.move(screen->availableGeometry().center() - form.rect().center());
    form.show();
    return app.exec();
}
