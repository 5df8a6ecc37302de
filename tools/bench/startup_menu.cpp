// For scale beside the start-up figures: the empty main window of
// vorandel_bench_startup_empty with a menu bar of one menu
// (vorandel_bench_startup_menu WIDTH HEIGHT). Its first paint shows text, and
// so it pays what any window showing text pays at start-up: the font
// database, a font and its glyphs. Exits at its first paint.

#include "firstpaint.h"

#include <QApplication>
#include <QMainWindow>
#include <QMenuBar>
#include <QScreen>
#include <QWidget>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    const int width = args.value(1, QStringLiteral("400")).toInt();
    const int height = args.value(2, QStringLiteral("237")).toInt();

    QMainWindow window;
    window.menuBar()->addMenu(QStringLiteral("&Jeu"));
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
