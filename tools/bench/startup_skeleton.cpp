// SPDX-License-Identifier: GPL-3.0-or-later
// The start-up to compare the game's with: a window like the game's with no
// game behind it, built from the same toolkit widgets but none of the game's
// classes. The same four menus with their entries and shortcuts, a scrolling
// view of the board's size holding an empty widget, a status line with the
// game's first text in the game's font, the same window size; shown, and exit
// at the first paint of the view's widget.
//
//   vorandel_bench_startup_skeleton WIDTH HEIGHT BOARD_WIDTH BOARD_HEIGHT STATUS_HEIGHT STATUS_TEXT

#include "firstpaint.h"

#include <QAction>
#include <QApplication>
#include <QFont>
#include <QKeySequence>
#include <QLabel>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QScreen>
#include <QScrollArea>
#include <QVBoxLayout>
#include <QWidget>

#include <initializer_list>
#include <utility>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    if (args.size() != 7)
        return 2;
    const QSize window(args[1].toInt(), args[2].toInt());
    const QSize board(args[3].toInt(), args[4].toInt());
    const int statusHeight = args[5].toInt();

    QFont font = QApplication::font();
    font.setPointSizeF(8.25);
    QApplication::setFont(font);

    QMainWindow main;
    main.setWindowTitle(QStringLiteral("Vorandel"));
    using Entries = std::initializer_list<std::pair<const char *, QKeyCombination>>;
    const auto menu = [&main](const char *title, Entries entries) {
        QMenu *m = main.menuBar()->addMenu(QString::fromUtf8(title));
        QList<QAction *> actions;
        for (const auto &[caption, keys] : entries) {
            QAction *action = m->addAction(QString::fromUtf8(caption));
            action->setShortcut(QKeySequence(keys));
            action->setShortcutContext(Qt::WindowShortcut);
            actions << action;
        }
        return actions;
    };
    menu("&Jeu", {{"&Nouvelle partie", Qt::CTRL | Qt::Key_N},
                  {"&Finir la partie", Qt::CTRL | Qt::Key_F},
                  {"&Taille", Qt::CTRL | Qt::Key_T},
                  {"&Quitter", Qt::CTRL | Qt::Key_Q}});
    const QList<QAction *> levels = menu("&Niveau", {{"&Facil", Qt::CTRL | Qt::Key_F1},
                                                     {"&Normal", Qt::CTRL | Qt::Key_F2},
                                                     {"&Difficile", Qt::CTRL | Qt::Key_F3}});
    for (QAction *level : levels)
        level->setCheckable(true);
    levels[1]->setChecked(true);
    menu("&Scores", {{"&Consulter", Qt::CTRL | Qt::Key_D}, {"&Remise à zéro", Qt::CTRL | Qt::Key_R}});
    menu("&Aide", {{"&A propos du vorandel", Qt::CTRL | Qt::Key_A}});

    auto *central = new QWidget(&main);
    auto *layout = new QVBoxLayout(central);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto *view = new QScrollArea(central);
    view->setFrameShape(QFrame::NoFrame);
    auto *content = new QWidget;
    content->setAutoFillBackground(true);
    content->resize(board);
    view->setWidget(content);
    layout->addWidget(view, 1);
    auto *status = new QLabel(args[6], central);
    status->setFixedHeight(statusHeight);
    layout->addWidget(status);
    main.setCentralWidget(central);
    main.resize(window);
    FirstPaintExit exitAtFirstPaint(content);
    if (const QScreen *screen = main.screen())
        main.move(screen->availableGeometry().center() - main.rect().center());
    main.show();
    return app.exec();
}
