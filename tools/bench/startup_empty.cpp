// SPDX-License-Identifier: GPL-3.0-or-later
// The smallest start-up to compare the game's with: one empty main window of
// the given size (vorandel_bench_startup_empty WIDTH HEIGHT), shown, and exit
// at its first paint.
//
// Built a second time with VORANDEL_BENCH_ONE_MENU, as
// vorandel_bench_startup_menu, the same window gets a menu bar of one menu,
// for scale beside the start-up figures: its first paint shows text, and so
// it pays what any window showing text pays at start-up (the font database, a
// font and its glyphs).

#include "firstpaint.h"

#include <QApplication>
#include <QMainWindow>
#ifdef VORANDEL_BENCH_ONE_MENU
#include <QMenuBar>
#endif
#include <QScreen>
#include <QWidget>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    const int width = args.value(1, QStringLiteral("400")).toInt();
    const int height = args.value(2, QStringLiteral("237")).toInt();

    QMainWindow window;
#ifdef VORANDEL_BENCH_ONE_MENU
    window.menuBar()->addMenu(QStringLiteral("&Jeu"));
#endif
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
