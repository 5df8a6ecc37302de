// The game's start-up up to the first paint of its board, then exit.
// Runs what the program's main does, in the same order: application, French
// locale and toolkit translation, main window (whose construction lays out
// the board and reads the tiles), placement, show.

#include "firstpaint.h"

#include "window/boardarea.h"
#include "window/vorandelform.h"

#include <version.h>

#include <QApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QScreen>
#include <QTranslator>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QString::fromUtf8(vorandel::AppTitle));
    QApplication::setApplicationVersion(QStringLiteral("%1.%2.%3")
                                            .arg(vorandel::VersionMajor)
                                            .arg(vorandel::VersionMinor)
                                            .arg(vorandel::VersionRevision));

    QLocale::setDefault(QLocale(QLocale::French, QLocale::France));
    QTranslator toolkitFrench;
    if (toolkitFrench.load(QLocale(QLocale::French), QStringLiteral("qtbase"), QStringLiteral("_"),
                           QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QApplication::installTranslator(&toolkitFrench);

    VorandelForm form;
    FirstPaintExit exitAtFirstPaint(form.boardArea());
    if (const QScreen *screen = form.screen())
        form.move(screen->availableGeometry().center() - form.rect().center());
    form.show();
    return app.exec();
}
