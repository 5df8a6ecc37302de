// The smallest start-up to compare the game's with: one empty main window of
// the given size (vorandel_bench_startup_empty WIDTH HEIGHT), shown, and exit
// at its first paint.

#include "firstpaint.h"

#include <QApplication>
#include <QMainWindow>
#include <QScreen>
#include <QWidget>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    const int width = args.value(1, QStringLiteral("400")).toInt();
    const int height = args.value(2, QStringLiteral("237")).toInt();

    QMainWindow window;
    auto *central = new QWidget(&window);
    central->setAutoFillBackground(true);
    window.setCentralWidget(central);
    window.resize(width > 0 ? width : 400, height > 0 ? height : 237);
    FirstPaintExit exitAtFirstPaint(central);
    if (const QScreen *screen = window.screen())
        window.move(screen->availableGeometry().center() - window.rect().center());
    window.show();
    return app.exec();
}
