// SPDX-License-Identifier: GPL-3.0-or-later
#include "board/boardpainter.h"
#include "window/boardarea.h"
#include "window/boardpane.h"
#include "window/statuslabel.h"
#include "window/vorandelform.h"

#include "support/boardtext.h"
#include "support/mainwindowscene.h"
#include "support/scripted.h"
#include "support/windows.h"
#include "support/workdir.h"
#include "scores/identification.h"
#include "scores/scoresdialogbox.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QtTest>

// Every test gets a fresh main window started with scripted services; the
// working directory holds no tiles, so the start-up's report of them is
// taken by the scripted message boxes.
class tst_VorandelForm : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void startUpSequence();
    void menuTree_data();
    void menuTree();
    void startUpGeometry();
    void geometryFollowsBoard_data();
    void geometryFollowsBoard();
    void statusLineFollowsTheWindowsOwnSize_data();
    void statusLineFollowsTheWindowsOwnSize();
    void smallestWindowShowsMenuRowAndStatus_data();
    void smallestWindowShowsMenuRowAndStatus();
    void smallBoardShowsMenuAndStatusWhole_data();
    void smallBoardShowsMenuAndStatusWhole();
    void changeSizeKeepsWindowOnScreen_data();
    void changeSizeKeepsWindowOnScreen();
    void releaseCountsFromBoardCorner_data();
    void releaseCountsFromBoardCorner();
    void releaseOnScrollBarIsNotOnBoard();
    void releaseOutOfViewIsNotOnBoard_data();
    void releaseOutOfViewIsNotOnBoard();
    void wheelScrolls_data();
    void wheelScrolls();
    void paintsOnlyTheCellsInView();
    void dialogsStandCentred_data();
    void dialogsStandCentred();
    void levelChangesOnlyTheNextLayout_data();
    void levelChangesOnlyTheNextLayout();
    void sessionTransitions();
    void shortcutsFollowEnabledFlags();
    void closeRequest_data();
    void closeRequest();
    void mouseReleaseReachesRules();
    void overflowingReleaseIsStoppedAtTheWindow();
    void losingTileShowsWhileMessageOpen_data();
    void losingTileShowsWhileMessageOpen();
    void openingCostsOnePaint();
    void changeRepaintsItsCellsAlone_data();
    void changeRepaintsItsCellsAlone();
    void endWithScoreAsksForNames_data();
    void endWithScoreAsksForNames();

private:
    QAction *action(const char *name) const { return m_form->findChild<QAction *>(QString::fromUtf8(name)); }
    QStringList layout() const;
    // Shows the window with a board of the given size, between games.
    bool showBoard(int width, int height);
    QScrollArea *view() const { return m_form->boardPane()->view(); }
    QRect available() const { return m_form->screen()->availableGeometry(); }

    std::unique_ptr<MainWindowScene> m_scene;
    ScriptedRandom *m_random = nullptr;
    ScriptedMessageBoxes *m_boxes = nullptr;
    CountingBeeper *m_beeper = nullptr;
    VorandelForm *m_form = nullptr;
};

void tst_VorandelForm::init()
{
    m_scene = std::make_unique<MainWindowScene>();
    m_random = &m_scene->random;
    m_boxes = &m_scene->boxes;
    m_beeper = &m_scene->beeper;
    m_form = m_scene->form.get();
}

void tst_VorandelForm::cleanup()
{
    m_scene.reset();
}

QStringList tst_VorandelForm::layout() const
{
    return boardText(*m_form);
}

void tst_VorandelForm::startUpSequence()
{
    QCOMPARE(m_form->windowTitle(), QStringLiteral("Vorandel"));
    QVERIFY(QApplication::topLevelWidgets().contains(m_form));
    QCOMPARE(int(m_form->AreaWidth), 20);
    QCOMPARE(int(m_form->AreaHeight), 10);
    QCOMPARE(int(m_form->OldAreaWidth), 20);  // set by the start-up's ChangeSize
    QCOMPARE(int(m_form->OldAreaHeight), 10);
    QCOMPARE(int(m_form->ButtonWidth), 300);
    QCOMPARE(int(m_form->ButtonHeight), 300);
    QCOMPARE(m_form->BombRatio, 0.25f);
    QCOMPARE(m_random->seeds, 1);
    QCOMPARE(m_random->draws, 2 * 20 * 10);  // laid out by ChangeSize, then again by NewGame
    QCOMPARE(int(m_form->Score), 0);
    QCOMPARE(m_form->statusBar->text(), m_form->statusText());
    QCOMPARE(m_form->statusBar->text(),
             QStringLiteral("Votre score est de : 0 - Il reste %1 bombes.").arg(m_form->bombNumber));
    // A game is in progress.
    QVERIFY(!m_form->NouvelleMenuItem->isEnabled());
    QVERIFY(m_form->FinirMenuItem->isEnabled());
    QVERIFY(!m_form->TailleMenuItem->isEnabled());
}

void tst_VorandelForm::menuTree_data()
{
    QTest::addColumn<QString>("menu");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QKeySequence>("shortcut");
    QTest::addColumn<bool>("enabled");
    QTest::addColumn<bool>("checked");

    QTest::newRow("Nouvelle") << "&Jeu" << "NouvelleMenuItem" << "&Nouvelle partie" << QKeySequence("Ctrl+N") << false << false;
    QTest::newRow("Finir") << "&Jeu" << "FinirMenuItem" << "&Finir la partie" << QKeySequence("Ctrl+F") << true << false;
    QTest::newRow("Taille") << "&Jeu" << "TailleMenuItem" << "&Taille" << QKeySequence("Ctrl+T") << false << false;
    QTest::newRow("Quitter") << "&Jeu" << "QuitterMenuItem" << "&Quitter" << QKeySequence("Ctrl+Q") << true << false;
    QTest::newRow("Facil") << "&Niveau" << "EasyMenuItem" << "&Facil" << QKeySequence("Ctrl+F1") << true << false;
    QTest::newRow("Normal") << "&Niveau" << "NormalMenuItem" << "&Normal" << QKeySequence("Ctrl+F2") << true << true;
    QTest::newRow("Difficile") << "&Niveau" << "HardMenuItem" << "&Difficile" << QKeySequence("Ctrl+F3") << true << false;
    QTest::newRow("Consulter") << "&Scores" << "Consulter" << "&Consulter" << QKeySequence("Ctrl+D") << true << false;
    QTest::newRow("Zéro") << "&Scores" << "Zéro" << "&Remise à zéro" << QKeySequence("Ctrl+R") << true << false;
    QTest::newRow("A propos") << "&Aide" << "AProposMenuItem" << "&A propos du vorandel" << QKeySequence("Ctrl+A") << true << false;
}

void tst_VorandelForm::menuTree()
{
    QFETCH(QString, menu);
    QFETCH(QString, name);
    QFETCH(QString, caption);
    QFETCH(QKeySequence, shortcut);
    QFETCH(bool, enabled);
    QFETCH(bool, checked);

    // The four menus in order, each with its entries in order, no separators.
    const QList<QAction *> menus = m_form->menuBar()->actions();
    QStringList titles;
    for (QAction *m : menus)
        titles << m->text();
    QCOMPARE(titles, (QStringList{"&Jeu", "&Niveau", "&Scores", "&Aide"}));

    QAction *entry = action(name.toUtf8().constData());
    QVERIFY(entry);
    QMenu *owner = menus[titles.indexOf(menu)]->menu();
    QVERIFY(owner->actions().contains(entry));
    for (QAction *a : owner->actions())
        QVERIFY(!a->isSeparator());
    QCOMPARE(entry->text(), caption);
    QCOMPARE(entry->shortcut(), shortcut);
    QCOMPARE(entry->isEnabled(), enabled);
    QCOMPARE(entry->isChecked(), checked);
    QVERIFY(entry->isVisible());
}

bool tst_VorandelForm::showBoard(int width, int height)
{
    m_form->show();
    if (!QTest::qWaitForWindowExposed(m_form))
        return false;
    m_form->EndGame();
    m_form->AreaWidth = Integer(width);
    m_form->AreaHeight = Integer(height);
    m_form->ChangeSize();
    QCoreApplication::processEvents();
    return true;
}

void tst_VorandelForm::startUpGeometry()
{
    m_form->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_form));
    const double tpp = m_form->twipsPerPixel();
    QCOMPARE(tpp, 1440.0 / m_form->logicalDpiX());
    // The board starts at the top-left corner of the area under the menu bar.
    BoardArea *area = m_form->boardArea();
    const int menuHeight = m_form->menuBar()->sizeHint().height();
    QCOMPARE(area->mapTo(m_form, QPoint(0, 0)), QPoint(0, menuHeight));
    // Board and status line show in full, with no gap beside them and no scroll bar.
    QCOMPARE(area->size(), QSize(qRound(6000 / tpp), qRound(3000 / tpp)));
    QCOMPARE(view()->viewport()->size(), area->size());
    QVERIFY(!view()->horizontalScrollBar()->isVisible());
    QVERIFY(!view()->verticalScrollBar()->isVisible());
    QCOMPARE(m_form->statusBar->geometry().top(), qRound(3010 / tpp));
    QCOMPARE(m_form->statusBar->height(), qRound(255 / tpp));
    QCOMPARE(m_form->boardPane()->height(), m_form->statusBar->geometry().bottom() + 1);
    QCOMPARE(m_form->statusBar->width(), m_form->width());
    QCOMPARE(m_form->size(), QSize(qRound(6000 / tpp), menuHeight + qRound(3010 / tpp) + qRound(255 / tpp)));
    // The whole window stands in the centre of the screen.
    QCOMPARE(m_form->frameGeometry().center(), available().center());
}

void tst_VorandelForm::geometryFollowsBoard_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("height");
    QTest::addColumn<bool>("across");  // scrolls across
    QTest::addColumn<bool>("down");    // scrolls down

    // On a screen of 1280 x 1024, cells of 20 pixels; the test platform's
    // frame is 2 pixels wide all round, its menu bar 19 pixels high.
    QTest::newRow("20 x 10 shows whole") << 20 << 10 << false << false;
    QTest::newRow("40 x 25 shows whole") << 40 << 25 << false << false;
    QTest::newRow("63 x 49 shows whole, nearly the whole screen") << 63 << 49 << false << false;
    QTest::newRow("60 x 50 scrolls down only") << 60 << 50 << false << true;
    QTest::newRow("64 x 49 scrolls across, and down for the bar's room") << 64 << 49 << true << true;
    QTest::newRow("70 x 30 scrolls across only") << 70 << 30 << true << false;
    QTest::newRow("100 x 100 scrolls both ways") << 100 << 100 << true << true;
}

// A board that fits keeps the window that shows it whole; one that does not
// gets a window of the screen's available area on the side that does not
// fit, a scroll bar along that side only, and the status line in view under
// the visible part of the board, as wide as the window.
void tst_VorandelForm::geometryFollowsBoard()
{
    QFETCH(int, width);
    QFETCH(int, height);
    QFETCH(bool, across);
    QFETCH(bool, down);
    QCOMPARE(available().size(), QSize(1280, 1024));
    const double tpp = m_form->twipsPerPixel();
    QCOMPARE(tpp, 15.0);
    QVERIFY(showBoard(width, height));
    QCOMPARE(int(m_form->OldAreaWidth), width);
    QCOMPARE(int(m_form->OldAreaHeight), height);
    // ChangeSize does not touch the session: still between games.
    QVERIFY(m_form->NouvelleMenuItem->isEnabled());

    const QSize board(width * 20, height * 20);
    BoardArea *area = m_form->boardArea();
    QCOMPARE(area->size(), board);
    QCOMPARE(view()->horizontalScrollBar()->isVisible(), across);
    QCOMPARE(view()->verticalScrollBar()->isVisible(), down);
    QVERIFY(available().contains(m_form->frameGeometry()));

    const QRect status = m_form->statusBar->geometry();
    const QSize viewport = view()->viewport()->size();
    const int menuHeight = m_form->menuBar()->height();
    QCOMPARE(status.width(), m_form->width());
    QCOMPARE(status.height(), qRound(255 / tpp));
    QCOMPARE(status.top(), view()->geometry().bottom() + 1 + (qRound((height * 300 + 10) / tpp) - board.height()));
    QCOMPARE(m_form->boardPane()->height(), status.bottom() + 1);
    QCOMPARE(menuHeight + m_form->boardPane()->height(), m_form->height());
    QVERIFY(m_form->statusBar->isVisible());
    if (!across && !down) {
        QCOMPARE(viewport, board.expandedTo(QSize(viewport.width(), 0)));
        QCOMPARE(status.top(), qRound((height * 300 + 10) / tpp));
        QCOMPARE(m_form->width(), qMax(board.width(), m_form->minimumWindowWidth()));
    }
    if (across) {
        QCOMPARE(m_form->frameGeometry().width(), available().width());
        QVERIFY(viewport.width() < board.width());
    } else {
        QVERIFY(viewport.width() >= board.width());
    }
    if (down) {
        QCOMPARE(m_form->frameGeometry().height(), available().height());
        QVERIFY(viewport.height() < board.height());
    } else {
        QCOMPARE(viewport.height(), board.height());
    }
    // Every corner of the board can be brought into view.
    view()->horizontalScrollBar()->setValue(view()->horizontalScrollBar()->maximum());
    view()->verticalScrollBar()->setValue(view()->verticalScrollBar()->maximum());
    QCOMPARE(area->mapTo(view()->viewport(), QPoint(board.width(), board.height())),
             QPoint(qMin(board.width(), viewport.width()), viewport.height()));
}

void tst_VorandelForm::statusLineFollowsTheWindowsOwnSize_data()
{
    QTest::addColumn<QSize>("given");  // the window's size, as the window system has it
    QTest::addColumn<bool>("across");
    QTest::addColumn<bool>("down");
    QTest::newRow("smaller than asked for") << QSize(420, 250) << true << true;
    QTest::newRow("narrower only") << QSize(600, 660) << true << false;
    QTest::newRow("larger, as a maximised window") << QSize(1276, 1000) << false << false;
}

// The window system may give the window another size than the one the board
// asked for (a tiling or maximising compositor, a word of its own that
// stood): the board's view and the status line are laid out for the size the
// window has, the status line as wide as the window and in it, right under
// the part of the board in view.
void tst_VorandelForm::statusLineFollowsTheWindowsOwnSize()
{
    QFETCH(QSize, given);
    QFETCH(bool, across);
    QFETCH(bool, down);
    QVERIFY(showBoard(40, 30));
    m_form->resize(given);
    QTRY_COMPARE(m_form->size(), given);
    QCoreApplication::processEvents();

    const int menuHeight = m_form->menuBar()->height();
    const QRect status = m_form->statusBar->geometry();
    const double tpp = m_form->twipsPerPixel();
    QCOMPARE(m_form->boardPane()->geometry(), QRect(0, menuHeight, given.width(), given.height() - menuHeight));
    QCOMPARE(status.width(), given.width());
    QCOMPARE(status.height(), qRound(255 / tpp));
    QVERIFY2(menuHeight + status.bottom() < given.height(), "the status line is not in the window");
    QCOMPARE(status.top(), view()->geometry().bottom() + 1 + (qRound((30 * 300 + 10) / tpp) - 600));
    QCOMPARE(view()->horizontalScrollBar()->isVisible(), across);
    QCOMPARE(view()->verticalScrollBar()->isVisible(), down);
    if (down)  // the view takes what the status line leaves
        QCOMPARE(menuHeight + status.bottom() + 1, given.height());
    else
        QCOMPARE(view()->viewport()->height(), 600);
}

void tst_VorandelForm::smallestWindowShowsMenuRowAndStatus_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("height");
    QTest::addColumn<QSize>("asked");  // the size the player drags the window to
    QTest::newRow("20 x 10 dragged to 400 x 40") << 20 << 10 << QSize(400, 40);
    QTest::newRow("20 x 10 dragged to 400 x 30") << 20 << 10 << QSize(400, 30);
    QTest::newRow("20 x 10 dragged to a point") << 20 << 10 << QSize(1, 1);
    QTest::newRow("40 x 30 dragged to a point") << 40 << 30 << QSize(1, 1);
    QTest::newRow("100 x 100 dragged to a point") << 100 << 100 << QSize(1, 1);
    QTest::newRow("100 x 1, wider than the screen, dragged to a point") << 100 << 1 << QSize(1, 1);
    QTest::newRow("1 x 100 dragged to a point") << 1 << 100 << QSize(1, 1);
    QTest::newRow("1 x 1 dragged to a point") << 1 << 1 << QSize(1, 1);
}

// However small the player drags the window, it keeps the menu bar, one row
// of the board (the whole board when it is lower) and the status line in
// view; the board stays in its corner and the status line under the row.
void tst_VorandelForm::smallestWindowShowsMenuRowAndStatus()
{
    QFETCH(int, width);
    QFETCH(int, height);
    QFETCH(QSize, asked);
    QVERIFY(showBoard(width, height));
    m_form->resize(asked);
    QCoreApplication::processEvents();

    const QSize shown = m_form->size();
    QMenuBar *bar = m_form->menuBar();
    QVERIFY(bar->geometry().bottom() < shown.height());
    const double tpp = m_form->twipsPerPixel();
    const int row = qRound(m_form->ButtonHeight / tpp);
    QVERIFY2(view()->viewport()->height() >= row, qPrintable(QString::number(view()->viewport()->height())));
    QCOMPARE(m_form->boardArea()->mapTo(m_form, QPoint(0, 0)), QPoint(0, bar->height()));
    const QRect status = m_form->statusBar->geometry().translated(m_form->boardPane()->pos());
    QVERIFY2(QRect(QPoint(0, 0), shown).contains(status),
             qPrintable(QStringLiteral("status line %1 x %2 at %3 in a window of %4 x %5")
                            .arg(status.width()).arg(status.height()).arg(status.top())
                            .arg(shown.width()).arg(shown.height())));
    QVERIFY(status.top() > view()->geometry().translated(m_form->boardPane()->pos()).bottom());
    QCOMPARE(status.height(), qRound(255 / tpp));
}

void tst_VorandelForm::smallBoardShowsMenuAndStatusWhole_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("height");
    QTest::newRow("1 x 1") << 1 << 1;
    QTest::newRow("3 x 3") << 3 << 3;
    QTest::newRow("5 x 2") << 5 << 2;
    QTest::newRow("12 x 1") << 12 << 1;
}

// A board narrower than its menu bar or its status text: the window is wide
// enough for both, the board stays in the top-left corner, the rest is
// background.
void tst_VorandelForm::smallBoardShowsMenuAndStatusWhole()
{
    QFETCH(int, width);
    QFETCH(int, height);
    QVERIFY(showBoard(width, height));

    // The menu bar in one row, every menu in it.
    QMenuBar *bar = m_form->menuBar();
    QVERIFY(m_form->width() >= bar->sizeHint().width());
    QCOMPARE(bar->height(), bar->sizeHint().height());
    for (QAction *menu : bar->actions())
        QVERIFY2(bar->rect().contains(bar->actionGeometry(menu)), qPrintable(menu->text()));
    // The longest status texts of this board show in full.
    const QFontMetrics metrics(m_form->statusBar->font());
    const int cells = width * height;
    for (const auto &[score, bombs] : {std::pair{cells, cells}, std::pair{0, cells}, std::pair{cells - 1, 1}}) {
        m_form->Score = Integer(score);
        m_form->bombNumber = Integer(bombs);
        m_form->statusBar_Update();
        QVERIFY2(metrics.horizontalAdvance(m_form->statusBar->text()) <= m_form->statusBar->contentsRect().width(),
                 qPrintable(m_form->statusBar->text()));
    }
    // The window cannot be made narrower by hand either.
    QVERIFY(m_form->minimumWidth() >= bar->sizeHint().width());
    // The board in the top-left corner, background beside and under it.
    QCOMPARE(m_form->boardArea()->mapTo(m_form->boardPane(), QPoint(0, 0)), QPoint(0, 0));
    QCOMPARE(view()->viewport()->width(), m_form->width());
    const QImage pane = m_form->boardPane()->grab().toImage().convertToFormat(QImage::Format_RGB32);
    const int boardWidth = width * 20;
    QCOMPARE(pane.pixel(5, 0), qRgb(255, 255, 255));  // the first cell's top edge
    for (const QPoint &p : {QPoint(boardWidth + 1, 5), QPoint(pane.width() - 1, 5), QPoint(pane.width() - 1, height * 20 - 1)})
        QCOMPARE(pane.pixel(p), boardBackground().rgb());
}

void tst_VorandelForm::changeSizeKeepsWindowOnScreen_data()
{
    QTest::addColumn<QPoint>("from");   // where the window stands, from the available area's top-left
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("height");
    QTest::addColumn<bool>("moves");

    QTest::newRow("a window that still fits keeps its place") << QPoint(100, 80) << 30 << 20 << false;
    QTest::newRow("a window grown past the bottom-right corner comes back inside")
        << QPoint(700, 500) << 50 << 40 << true;
    QTest::newRow("a window grown past the right edge comes back inside") << QPoint(900, 10) << 40 << 10 << true;
    QTest::newRow("a board larger than the screen: the window fills it") << QPoint(300, 300) << 100 << 100 << true;
}

void tst_VorandelForm::changeSizeKeepsWindowOnScreen()
{
    QFETCH(QPoint, from);
    QFETCH(int, width);
    QFETCH(int, height);
    QFETCH(bool, moves);

    m_form->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_form));
    m_form->move(available().topLeft() + from);
    QTRY_COMPARE(m_form->frameGeometry().topLeft(), available().topLeft() + from);
    QVERIFY(showBoard(width, height));
    QTRY_VERIFY2(available().contains(m_form->frameGeometry()),
                 qPrintable(QStringLiteral("window at %1, %2, %3 x %4")
                                .arg(m_form->frameGeometry().x()).arg(m_form->frameGeometry().y())
                                .arg(m_form->frameGeometry().width()).arg(m_form->frameGeometry().height())));
    QCOMPARE(m_form->frameGeometry().topLeft() != available().topLeft() + from, moves);
}

void tst_VorandelForm::releaseCountsFromBoardCorner_data()
{
    QTest::addColumn<QPoint>("scroll");  // scroll bar values, in pixels
    QTest::addColumn<QPoint>("at");      // the release, in the viewport

    QTest::newRow("not scrolled") << QPoint(0, 0) << QPoint(13, 7);
    QTest::newRow("scrolled down") << QPoint(0, 400) << QPoint(13, 7);
    QTest::newRow("scrolled across and down") << QPoint(260, 140) << QPoint(101, 33);
    QTest::newRow("scrolled to the end") << QPoint(-1, -1) << QPoint(-5, -5);  // -1: the end; -5: from the far side
}

// The rules get twips from the board's top-left corner, the part scrolled
// out of view included.
void tst_VorandelForm::releaseCountsFromBoardCorner()
{
    QFETCH(QPoint, scroll);
    QFETCH(QPoint, at);
    QVERIFY(showBoard(100, 100));
    QScrollBar *across = view()->horizontalScrollBar();
    QScrollBar *down = view()->verticalScrollBar();
    across->setValue(scroll.x() < 0 ? across->maximum() : scroll.x());
    down->setValue(scroll.y() < 0 ? down->maximum() : scroll.y());
    const QPoint offset(across->value(), down->value());
    QWidget *viewport = view()->viewport();
    const QPoint inViewport(at.x() < 0 ? viewport->width() + at.x() : at.x(),
                            at.y() < 0 ? viewport->height() + at.y() : at.y());

    QSignalSpy released(m_form->boardArea(), &BoardArea::released);
    const QPoint onBoard = m_form->boardArea()->mapFrom(viewport, inViewport);
    QCOMPARE(onBoard, inViewport + offset);
    QTest::mouseClick(m_form->boardArea(), Qt::LeftButton, Qt::ShiftModifier, onBoard);
    QCOMPARE(released.size(), 1);
    const QList<QVariant> args = released.first();
    QCOMPARE(args.at(0).value<Integer>(), Integer(1));
    QCOMPARE(args.at(1).value<Integer>(), Integer(1));
    QCOMPARE(args.at(2).value<Single>(), Single(onBoard.x() * 15));
    QCOMPARE(args.at(3).value<Single>(), Single(onBoard.y() * 15));

    // The rules open the cell under the pointer.
    m_random->push(0.99f, 10000);
    m_form->NewGame();
    const QPoint cell(onBoard.x() / 20, onBoard.y() / 20);
    QCOMPARE(m_form->cellCode(cell.x(), cell.y()), MineField::CellSafe);
    QTest::mouseClick(m_form->boardArea(), Qt::RightButton, {}, onBoard);  // a mark on a safe cell loses
    QCOMPARE(m_boxes->texts().last(), QStringLiteral("Perdu"));
    QVERIFY(m_form->NouvelleMenuItem->isEnabled());
}

void tst_VorandelForm::releaseOnScrollBarIsNotOnBoard()
{
    QVERIFY(showBoard(100, 100));
    m_form->NewGame();
    QSignalSpy released(m_form->boardArea(), &BoardArea::released);
    for (QScrollBar *bar : {view()->horizontalScrollBar(), view()->verticalScrollBar()}) {
        const int before = bar->value();
        QTest::mouseClick(bar, Qt::LeftButton, {}, QPoint(bar->width() - 3, bar->height() - 3));  // the arrow
        QTest::mouseClick(bar, Qt::RightButton, {}, bar->rect().center());
        QVERIFY(bar->value() > before);
    }
    QCOMPARE(released.size(), 0);
    QCOMPARE(int(m_form->Score), 0);
    QVERIFY(m_form->FinirMenuItem->isEnabled());
}

void tst_VorandelForm::releaseOutOfViewIsNotOnBoard_data()
{
    QTest::addColumn<int>("side");         // the board, side x side cells
    QTest::addColumn<QString>("over");     // where the button is let go
    QTest::addColumn<bool>("atTheEnd");    // the board scrolled to its bottom-right corner
    QTest::addColumn<bool>("counts");      // the rules take the release

    QTest::newRow("let go over the vertical scroll bar") << 100 << "down bar" << false << false;
    QTest::newRow("let go over the horizontal scroll bar") << 100 << "across bar" << false << false;
    QTest::newRow("let go over the status line") << 100 << "status line" << false << false;
    QTest::newRow("let go past the window's right edge") << 100 << "outside" << false << false;
    QTest::newRow("scrolled to the end, let go over a scroll bar, where no cell lies") << 100 << "down bar" << true << false;
    QTest::newRow("let go over another cell in view") << 100 << "view" << false << true;
    QTest::newRow("scrolled to the end, let go over another cell in view") << 100 << "view" << true << true;
    // Less than a cell left of the board the rules still find the first
    // column: a board that shows whole keeps its rules.
    QTest::newRow("a board in view whole, let go just left of it") << 20 << "left" << false << true;
}

// A button pressed on the board and let go elsewhere: the release reaches
// the board wherever it is let go. Over a cell in view it is a release on
// that cell; over a scroll bar or past the view, where the cells under the
// pointer are out of sight, it plays nothing. Every cell is safe and the
// right button is used: a release the rules took would lose the game.
void tst_VorandelForm::releaseOutOfViewIsNotOnBoard()
{
    QFETCH(int, side);
    QFETCH(QString, over);
    QFETCH(bool, atTheEnd);
    QFETCH(bool, counts);
    QVERIFY(showBoard(side, side));
    m_random->push(0.99f, side * side);
    m_form->NewGame();
    QScrollBar *across = view()->horizontalScrollBar();
    QScrollBar *down = view()->verticalScrollBar();
    QCOMPARE(across->isVisible() && down->isVisible(), side == 100);
    across->setValue(atTheEnd ? across->maximum() : 0);
    down->setValue(atTheEnd ? down->maximum() : 0);
    QCoreApplication::processEvents();

    BoardArea *area = m_form->boardArea();
    QWidget *viewport = view()->viewport();
    const auto onArea = [area](const QWidget *widget, QPoint at) { return area->mapFromGlobal(widget->mapToGlobal(at)); };
    QPoint letGo;
    if (over == "down bar")
        letGo = onArea(down, down->rect().center());
    else if (over == "across bar")
        letGo = onArea(across, across->rect().center());
    else if (over == "status line")
        letGo = onArea(m_form->statusBar, m_form->statusBar->rect().center());
    else if (over == "outside")
        letGo = onArea(m_form->boardPane(), QPoint(m_form->boardPane()->width() + 30, 100));
    else if (over == "left")
        letGo = QPoint(-5, 30);
    else
        letGo = onArea(viewport, QPoint(viewport->width() / 2, viewport->height() / 2));
    const QPoint pressed = onArea(viewport, QPoint(30, 30));
    // Over a bar or the status line before the end of the board, the point
    // lies on a cell scrolled out of sight.
    if (over != "view" && over != "outside" && over != "left" && !atTheEnd)
        QVERIFY(area->rect().contains(letGo));

    QTest::mousePress(area, Qt::RightButton, {}, pressed);
    QTest::mouseRelease(area, Qt::RightButton, {}, letGo);
    QCoreApplication::processEvents();
    if (counts) {
        QCOMPARE(m_boxes->texts().last(), QStringLiteral("Perdu"));
        QVERIFY(!m_form->FinirMenuItem->isEnabled());
    } else {
        QVERIFY(!m_boxes->texts().contains(QStringLiteral("Perdu")));
        QVERIFY(m_form->FinirMenuItem->isEnabled());
        QCOMPARE(m_beeper->count, 0);
        for (int column = 0; column < side; ++column)
            for (int row = 0; row < side; ++row)
                QCOMPARE(m_form->cellCode(column, row), MineField::CellSafe);
    }
}

void tst_VorandelForm::wheelScrolls_data()
{
    QTest::addColumn<QPoint>("angle");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<QPoint>("moved");  // in scroll steps of one cell, per wheel line

    QTest::newRow("the wheel scrolls down") << QPoint(0, -120) << int(Qt::NoModifier) << QPoint(0, 1);
    QTest::newRow("and back up") << QPoint(0, 120) << int(Qt::NoModifier) << QPoint(0, -1);
    QTest::newRow("with Shift, across") << QPoint(0, -120) << int(Qt::ShiftModifier) << QPoint(1, 0);
    QTest::newRow("with Shift, back") << QPoint(0, 120) << int(Qt::ShiftModifier) << QPoint(-1, 0);
    QTest::newRow("a sideways wheel scrolls across") << QPoint(-120, 0) << int(Qt::NoModifier) << QPoint(1, 0);
}

void tst_VorandelForm::wheelScrolls()
{
    QFETCH(QPoint, angle);
    QFETCH(int, modifiers);
    QFETCH(QPoint, moved);
    QVERIFY(showBoard(100, 100));
    QScrollBar *across = view()->horizontalScrollBar();
    QScrollBar *down = view()->verticalScrollBar();
    across->setValue(400);
    down->setValue(400);
    QCOMPARE(across->singleStep(), 20);
    QCOMPARE(down->singleStep(), 20);

    // Over the board: the board leaves the wheel to its view (where the
    // toolkit passes it on; an event sent by a program is not passed on).
    BoardArea *area = m_form->boardArea();
    const QPointF at = area->mapFrom(view()->viewport(), QPoint(50, 50));
    QWheelEvent onBoard(at, area->mapToGlobal(at), QPoint(), angle, Qt::NoButton,
                        Qt::KeyboardModifiers(modifiers), Qt::NoScrollPhase, false);
    QApplication::sendEvent(area, &onBoard);
    QVERIFY(!onBoard.isAccepted());
    const QPointF inView(50, 50);
    QWheelEvent wheel(inView, view()->viewport()->mapToGlobal(inView), QPoint(), angle, Qt::NoButton,
                      Qt::KeyboardModifiers(modifiers), Qt::NoScrollPhase, false);
    QApplication::sendEvent(view()->viewport(), &wheel);
    const int lines = QApplication::wheelScrollLines();
    QCOMPARE(QPoint(across->value(), down->value()), QPoint(400, 400) + moved * lines * 20);
}

// The board asks for a repaint of itself whole; the toolkit hands it the
// part in view, and a scroll step hands it only the strip that came into view.
void tst_VorandelForm::paintsOnlyTheCellsInView()
{
    struct PaintRecorder : QObject
    {
        QList<QRect> rects;
        bool eventFilter(QObject *, QEvent *e) override
        {
            if (e->type() == QEvent::Paint)
                rects << static_cast<QPaintEvent *>(e)->rect();
            return false;
        }
    } recorder;

    QVERIFY(showBoard(100, 100));
    m_form->NewGame();
    QCoreApplication::processEvents();
    BoardArea *area = m_form->boardArea();
    QScrollBar *down = view()->verticalScrollBar();
    down->setValue(300);
    QCoreApplication::processEvents();
    area->installEventFilter(&recorder);
    const auto inView = [&] {
        return QRect(area->mapFrom(view()->viewport(), QPoint(0, 0)), view()->viewport()->size());
    };

    m_form->repaint();  // a full repaint of the window
    area->scheduleWholeRepaint();
    QTRY_VERIFY(!recorder.rects.isEmpty());
    QCoreApplication::processEvents();
    for (const QRect &rect : std::as_const(recorder.rects))
        QVERIFY2(inView().contains(rect), qPrintable(QStringLiteral("%1 %2 %3 %4").arg(rect.x()).arg(rect.y()).arg(rect.width()).arg(rect.height())));

    recorder.rects.clear();
    down->setValue(down->value() + down->singleStep());
    QTRY_VERIFY(!recorder.rects.isEmpty());
    QCoreApplication::processEvents();
    QRegion painted;
    for (const QRect &rect : std::as_const(recorder.rects))
        painted += rect;
    QCOMPARE(painted.boundingRect(), QRect(inView().left(), inView().bottom() + 1 - down->singleStep(),
                                           inView().width(), down->singleStep()));
}

void tst_VorandelForm::levelChangesOnlyTheNextLayout_data()
{
    QTest::addColumn<QString>("entry");
    QTest::addColumn<float>("ratio");
    QTest::newRow("Facil") << "EasyMenuItem" << 0.1f;
    QTest::newRow("Normal") << "NormalMenuItem" << 0.2f;
    QTest::newRow("Difficile") << "HardMenuItem" << 0.3f;
}

void tst_VorandelForm::levelChangesOnlyTheNextLayout()
{
    QFETCH(QString, entry);
    QFETCH(float, ratio);

    const QStringList before = layout();
    const QString status = m_form->statusBar->text();
    const int draws = m_random->draws;

    action(entry.toUtf8().constData())->trigger();

    QCOMPARE(m_form->BombRatio, ratio);
    for (const char *name : {"EasyMenuItem", "NormalMenuItem", "HardMenuItem"})
        QCOMPARE(action(name)->isChecked(), entry == QLatin1String(name));
    QCOMPARE(layout(), before);
    QCOMPARE(m_form->statusBar->text(), status);
    QCOMPARE(m_random->draws, draws);
    QVERIFY(m_form->FinirMenuItem->isEnabled());  // the game goes on

    // The next new game lays out at the new ratio: a draw equal to it is a
    // bomb, the next float above it is not.
    m_form->EndGame();
    m_random->push(ratio);
    m_random->push(std::nextafter(ratio, 1.0f));
    m_form->NewGame();
    QVERIFY(m_form->IsABomb(0, 0));
    QVERIFY(!m_form->IsABomb(1, 0));
}

void tst_VorandelForm::sessionTransitions()
{
    const auto state = [this] {
        return QList<bool>{m_form->NouvelleMenuItem->isEnabled(), m_form->FinirMenuItem->isEnabled(),
                           m_form->TailleMenuItem->isEnabled()};
    };
    const QList<bool> inGame{false, true, false};
    const QList<bool> between{true, false, true};

    QCOMPARE(state(), inGame);
    m_boxes->shown.clear();
    m_form->FinirMenuItem->trigger();  // Score 0: no identification
    QCOMPARE(state(), between);
    const QStringList ended = layout();
    QCOMPARE(m_boxes->shown.size(), 0);

    // Between games the board stays as it was, and clicks are ignored.
    Single x = 150, y = 150;
    m_form->ClickCell(1, 0, x, y);
    QCOMPARE(layout(), ended);
    QCOMPARE(int(m_form->Score), 0);

    m_random->push(0.0f, 200);
    m_form->NouvelleMenuItem->trigger();
    QCOMPARE(state(), inGame);
    QCOMPARE(int(m_form->bombNumber), 200);
    QCOMPARE(int(m_form->toTest), 0);
}

void tst_VorandelForm::shortcutsFollowEnabledFlags()
{
    m_form->show();
    m_form->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(m_form));
    int newGames = 0, ends = 0;
    connect(m_form->NouvelleMenuItem, &QAction::triggered, this, [&] { ++newGames; });
    connect(m_form->FinirMenuItem, &QAction::triggered, this, [&] { ++ends; });

    QTest::keyClick(m_form, Qt::Key_N, Qt::ControlModifier);  // disabled during a game
    QCOMPARE(newGames, 0);
    QTest::keyClick(m_form, Qt::Key_F, Qt::ControlModifier);
    QCOMPARE(ends, 1);
    QVERIFY(m_form->NouvelleMenuItem->isEnabled());
    QTest::keyClick(m_form, Qt::Key_F, Qt::ControlModifier);  // disabled between games
    QCOMPARE(ends, 1);
    QTest::keyClick(m_form, Qt::Key_F1, Qt::ControlModifier);
    QVERIFY(m_form->EasyMenuItem->isChecked());
    QTest::keyClick(m_form, Qt::Key_N, Qt::ControlModifier);
    QCOMPARE(newGames, 1);
    QVERIFY(!m_form->NouvelleMenuItem->isEnabled());
}

void tst_VorandelForm::closeRequest_data()
{
    QTest::addColumn<int>("answer");
    QTest::addColumn<bool>("closes");
    QTest::newRow("No keeps the game") << int(MessageAnswer::No) << false;
    QTest::newRow("Yes closes") << int(MessageAnswer::Yes) << true;
}

void tst_VorandelForm::closeRequest()
{
    QFETCH(int, answer);
    QFETCH(bool, closes);

    m_form->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_form));
    const QStringList before = layout();
    const QString status = m_form->statusBar->text();
    m_boxes->shown.clear();
    m_boxes->answers = {MessageAnswer(answer)};

    m_form->QuitterMenuItem->trigger();

    QCOMPARE(m_boxes->shown.size(), 1);
    const MessageRequest &asked = m_boxes->shown.first();
    QCOMPARE(asked.text, QStringLiteral("Voulez-vous vraiment quitter ?"));
    QCOMPARE(asked.title, QStringLiteral("Vorandel"));
    QVERIFY(asked.buttons == MessageRequest::Buttons::YesNo);
    QCOMPARE(m_form->isVisible(), !closes);
    if (!closes) {
        // Everything as it was, and the game still playable.
        QCOMPARE(layout(), before);
        QCOMPARE(m_form->statusBar->text(), status);
        QVERIFY(m_form->FinirMenuItem->isEnabled());
        // The close box asks the same question.
        m_boxes->answers = {MessageAnswer::No};
        QVERIFY(!m_form->close());
        QCOMPARE(m_boxes->shown.size(), 2);
    }
}

void tst_VorandelForm::mouseReleaseReachesRules()
{
    // A board whose every cell is safe: one left release opens it all.
    m_form->EndGame();
    m_random->push(0.99f, 200);
    m_form->NewGame();
    m_form->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_form));
    QTest::mouseClick(m_form->boardArea(), Qt::LeftButton, {}, QPoint(5, 5));
    QCOMPARE(int(m_form->Score), 200);
    QCOMPARE(m_form->statusBar->text(), QStringLiteral("Votre score est de : 200 - Il reste 0 bombes."));
    // A release below the board (on the status line) is ignored; one on an open cell beeps.
    const int beeps = m_beeper->count;
    QTest::mouseClick(m_form->statusBar, Qt::RightButton, {}, QPoint(5, 5));
    QTest::mouseClick(m_form->boardArea(), Qt::RightButton, {}, QPoint(5, m_form->boardArea()->height() + 5));
    QCOMPARE(m_beeper->count, beeps);
    QTest::mouseClick(m_form->boardArea(), Qt::MiddleButton, {}, QPoint(25, 25));
    QCOMPARE(m_beeper->count, beeps + 1);
}

// A counter pushed to its limit through the public fields: the release that
// would take it further is stopped where it reaches the window and reported in
// the log, and the window goes on answering.
void tst_VorandelForm::overflowingReleaseIsStoppedAtTheWindow()
{
    m_form->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_form));
    constexpr Integer ceiling = std::numeric_limits<Integer>::max();
    m_form->Score = ceiling;
    QTest::ignoreMessage(QtCriticalMsg, QRegularExpression(QStringLiteral("16-bit integer overflow")));
    QTest::mouseClick(m_form->boardArea(), Qt::LeftButton, {}, QPoint(5, 5));
    QCOMPARE(int(m_form->Score), int(ceiling));
    QCOMPARE(int(m_form->cellCode(0, 0)), int(MineField::CellOpen));  // as far as the rules had gone
    const int beeps = m_beeper->count;
    QTest::mouseClick(m_form->boardArea(), Qt::MiddleButton, {}, QPoint(5, 5));  // on the open cell
    QCOMPARE(m_beeper->count, beeps + 1);
}

void tst_VorandelForm::losingTileShowsWhileMessageOpen_data()
{
    QTest::addColumn<int>("button");
    QTest::addColumn<QString>("tile");
    QTest::newRow("left on a bomb") << 1 << "img_bomb";
    QTest::newRow("right on a safe cell") << 2 << "img_1";
}

// The tile of a losing click is drawn on the window for the time of its
// message; the cell keeps its code, and a later full redraw shows it covered.
void tst_VorandelForm::losingTileShowsWhileMessageOpen()
{
    QFETCH(int, button);
    QFETCH(QString, tile);

    m_form->EndGame();
    m_random->push(0.0f);          // (0, 0) holds a bomb
    m_random->push(0.99f, 199);
    m_form->NewGame();
    m_form->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_form));
    const QPoint cell = button == 1 ? QPoint(0, 0) : QPoint(1, 0);
    const Integer codeBefore = m_form->cellCode(cell.x(), cell.y());

    const QImage expected = m_form->tiles().GetTile(tile).convertToFormat(QImage::Format_RGB32);
    QVERIFY(!expected.isNull());
    const QRect tileRect(cell * 20, expected.size());
    QImage whileOpen;
    m_boxes->shown.clear();
    m_boxes->whileOpen = [&](const MessageRequest &) {
        whileOpen = m_form->boardArea()->grab().toImage().convertToFormat(QImage::Format_RGB32);
    };
    QTest::mouseClick(m_form->boardArea(), button == 1 ? Qt::LeftButton : Qt::RightButton, {}, cell * 20 + QPoint(10, 10));
    m_boxes->whileOpen = nullptr;

    QCOMPARE(m_boxes->texts(), QStringList{"Perdu"});
    QCOMPARE(m_boxes->shown.first().title, QStringLiteral("Vorandel"));
    QVERIFY(m_boxes->shown.first().buttons == MessageRequest::Buttons::Ok);
    QCOMPARE(whileOpen.copy(tileRect), expected);
    QCOMPARE(m_form->cellCode(cell.x(), cell.y()), codeBefore);
    QVERIFY(m_form->NouvelleMenuItem->isEnabled());
    const QImage after = m_form->boardArea()->grab().toImage().convertToFormat(QImage::Format_RGB32);
    QVERIFY(after.copy(tileRect) != expected);
    QCOMPARE(after.pixel(cell.x() * 20 + 5, cell.y() * 20), qRgb(255, 255, 255));  // the covered figure's top edge
}

// Opening the whole board asks for a redraw per cell; the toolkit merges them.
void tst_VorandelForm::openingCostsOnePaint()
{
    struct PaintCounter : QObject
    {
        int paints = 0;
        bool eventFilter(QObject *, QEvent *e) override
        {
            paints += e->type() == QEvent::Paint;
            return false;
        }
    } counter;

    m_form->EndGame();
    m_random->push(0.99f, 200);
    m_form->NewGame();
    m_form->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_form));
    QCoreApplication::processEvents();
    m_form->boardArea()->installEventFilter(&counter);
    QTest::mouseClick(m_form->boardArea(), Qt::LeftButton, {}, QPoint(5, 5));
    QCOMPARE(int(m_form->Score), 200);
    QTRY_VERIFY(counter.paints >= 1);
    QCoreApplication::processEvents();
    QCOMPARE(counter.paints, 1);
}

void tst_VorandelForm::changeRepaintsItsCellsAlone_data()
{
    QTest::addColumn<int>("button");
    QTest::addColumn<QPoint>("cell");
    QTest::addColumn<QRect>("repainted");  // in pixels of the board, at 20 px a cell

    // The cell's square and the line above it, where the top of its left
    // edge reached while it was covered.
    QTest::addRow("a cell opened next to the bombs repaints its square")
        << int(Qt::LeftButton) << QPoint(5, 1) << QRect(100, 19, 20, 21);
    QTest::addRow("a bomb marked repaints its square")
        << int(Qt::RightButton) << QPoint(7, 0) << QRect(140, -1, 20, 21);
    // An opening of the cells away from the bombs: rows 2 to 9, every column.
    QTest::addRow("an opening repaints the block of the cells it opened")
        << int(Qt::LeftButton) << QPoint(10, 6) << QRect(0, 19, 400, 181);
}

// A change of a few cells repaints the part of the board that holds them,
// and what the window shows then is what a repaint of the whole window shows.
void tst_VorandelForm::changeRepaintsItsCellsAlone()
{
    QFETCH(int, button);
    QFETCH(QPoint, cell);
    QFETCH(QRect, repainted);

    struct PaintRecorder : QObject
    {
        QRegion painted;
        bool eventFilter(QObject *, QEvent *e) override
        {
            if (e->type() == QEvent::Paint)
                painted += static_cast<QPaintEvent *>(e)->region();
            return false;
        }
    } recorder;

    QVERIFY(showBoard(20, 10));
    QStringList bombsOnTop{QString(20, QLatin1Char('B'))};
    for (int r = 1; r < 10; ++r)
        bombsOnTop << QString(20, QLatin1Char('.'));
    m_random->pushLayout(bombsOnTop);
    m_form->NewGame();
    BoardArea *area = m_form->boardArea();
    QTRY_VERIFY(area->grab().size() == QSize(400, 200));
    QCoreApplication::processEvents();
    area->installEventFilter(&recorder);
    QTest::mouseClick(area, Qt::MouseButton(button), {}, QPoint(cell.x() * 20 + 10, cell.y() * 20 + 10));
    QTRY_VERIFY(!recorder.painted.isEmpty());
    QCoreApplication::processEvents();
    QCOMPARE(recorder.painted.boundingRect(), repainted.intersected(area->rect()));

    const QImage afterChange = m_form->screen()->grabWindow(m_form->winId()).toImage();
    m_form->repaint();
    const QImage afterWhole = m_form->screen()->grabWindow(m_form->winId()).toImage();
    QVERIFY(!afterChange.isNull());
    QCOMPARE(afterChange, afterWhole);
}

void tst_VorandelForm::endWithScoreAsksForNames_data()
{
    QTest::addColumn<int>("opened");
    QTest::newRow("score 0 asks nothing") << 0;
    QTest::newRow("score 1 asks for names") << 1;
}

// "Finir la partie" offers the cells opened so far as the score: with a
// score the player is asked for names (declined here), without one not.
void tst_VorandelForm::endWithScoreAsksForNames()
{
    QFETCH(int, opened);
    WorkDir dir;

    m_form->EndGame();
    m_random->push(0.0f, 199);    // bombs everywhere but the last cell
    m_random->push(0.99f);
    m_form->NewGame();
    if (opened) {
        Single x = 19 * 300 + 10, y = 9 * 300 + 10;
        m_form->ClickCell(1, 0, x, y);
    }
    QCOMPARE(int(m_form->Score), opened);

    bool asked = false;
    QTimer::singleShot(0, this, [&] {
        if (Identification *dialog = windowOf<Identification>()) {
            asked = dialog->isVisible() && dialog->isModal();
            dialog->findChild<QPushButton *>(QStringLiteral("CancelButton"))->click();
        }
    });
    m_form->FinirMenuItem->trigger();
    QCoreApplication::processEvents();
    QCOMPARE(asked, opened != 0);
    QVERIFY(!windowOf<Identification>());
    QVERIFY(!windowOf<ScoresDialogBox>());   // declined: no viewer either
    QVERIFY(!QFile::exists(dir.file()));  // nothing stored
    QVERIFY(m_form->NouvelleMenuItem->isEnabled());
}

void tst_VorandelForm::dialogsStandCentred_data()
{
    QTest::addColumn<QString>("entry");
    QTest::addColumn<bool>("onOwner");  // centred on the main window, or on the screen

    QTest::newRow("the size dialog, on the main window") << "TailleMenuItem" << true;
    QTest::newRow("the About box, on the screen") << "AProposMenuItem" << false;
    QTest::newRow("the score viewer, on the main window") << "Consulter" << true;
    QTest::newRow("the identification dialog, on the main window") << "FinirMenuItem" << true;
}

// Each dialog stands with its whole window, frame included, in the centre of
// its owner or of the screen; the main window stands off the centre here.
void tst_VorandelForm::dialogsStandCentred()
{
    QFETCH(QString, entry);
    QFETCH(bool, onOwner);
    WorkDir dir;
    m_form->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_form));
    m_form->move(available().topLeft() + QPoint(60, 40));
    QTRY_COMPARE(m_form->frameGeometry().topLeft(), available().topLeft() + QPoint(60, 40));
    QVERIFY(!m_form->frameGeometry().isNull() && m_form->frameGeometry() != m_form->geometry());

    m_form->EndGame();
    if (entry == QLatin1String("FinirMenuItem")) {
        // A game with a score: the end asks for the player's names.
        m_random->push(0.0f, 199);
        m_random->push(0.99f);
        m_form->NewGame();
        Single x = 19 * 300 + 10, y = 9 * 300 + 10;
        m_form->ClickCell(1, 0, x, y);
        QCOMPARE(int(m_form->Score), 1);
    }

    const auto openDialog = [this]() -> QWidget * {
        for (QWidget *w : QApplication::topLevelWidgets())
            if (w != m_form && w->isVisible() && w->isWindow() && qobject_cast<QDialog *>(w))
                return w;
        return nullptr;
    };
    QRect seen;
    QString title;
    const auto look = [&] {
        if (QWidget *dialog = openDialog()) {
            seen = dialog->frameGeometry();
            title = dialog->windowTitle();
            dialog->close();
        }
    };
    // A modal dialog is looked at from its own event loop. A modeless one is
    // looked at below, and the timer must not outlive this row's variables:
    // it belongs to an object of this row.
    QObject row;
    QTimer::singleShot(0, &row, look);
    action(entry.toUtf8().constData())->trigger();
    if (seen.isNull())
        look();  // a modeless one once it is shown
    QVERIFY2(!seen.isNull(), "no dialog was shown");
    const QPoint target = onOwner ? m_form->frameGeometry().center() : available().center();
    QVERIFY2((seen.center() - target).manhattanLength() <= 1,
             qPrintable(QStringLiteral("%1 stands centred at (%2, %3), not at (%4, %5)")
                            .arg(title).arg(seen.center().x()).arg(seen.center().y()).arg(target.x()).arg(target.y())));
}

QTEST_MAIN(tst_VorandelForm)
#include "tst_vorandelform.moc"
