// SPDX-License-Identifier: GPL-3.0-or-later
#include "window/boardaccessible.h"
#include "window/boardarea.h"
#include "window/boardpane.h"
#include "window/statuslabel.h"
#include "window/tailledialogbox.h"
#include "window/vorandelform.h"
#include "scores/scoresdialogbox.h"
#include "scores/scorestore.h"

#include "support/dialogopeners.h"
#include "support/scripted.h"
#include "support/workdir.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QPushButton>
#include <QAccessible>
#include <QLineEdit>
#include <QScrollArea>
#include <QTableView>
#include <QScrollBar>
#include <QtTest>

// Assistive technology is switched on for the whole run, as a screen reader
// would switch it on, so that the game's announcements reach the handler.
#include <QtGui/private/qguiapplication_p.h>
#include <qpa/qplatformaccessibility.h>
#include <qpa/qplatformintegration.h>

namespace {

struct Heard
{
    QAccessible::Event type;
    QObject *object;
    QString name;  // the name of the object at the time it was announced
    int row;       // for a cell, its place; -1 otherwise
    int column;
    // Of a text update: the text replaced and the new one.
    QString removed;
    QString inserted;
    // Of a table change: its kind, and its first and last row or column.
    int first = -1;
    int last = -1;
    int change = -1;
    // Of a state change: whether the check state changed, and to what.
    bool checked = false;
    bool checkedNow = false;
};

QList<Heard> s_heard;

void hear(QAccessibleEvent *event)
{
    QAccessibleInterface *iface = event->accessibleInterface();
    QAccessibleTableCellInterface *cell = iface ? iface->tableCellInterface() : nullptr;
    Heard h{event->type(), event->object(), iface ? iface->text(QAccessible::Name) : QString(),
            cell ? cell->rowIndex() : -1, cell ? cell->columnIndex() : -1, {}, {}};
    if (event->type() == QAccessible::TextUpdated) {
        auto *update = static_cast<QAccessibleTextUpdateEvent *>(event);
        h.removed = update->textRemoved();
        h.inserted = update->textInserted();
    } else if (event->type() == QAccessible::TableModelChanged) {
        auto *change = static_cast<QAccessibleTableModelChangeEvent *>(event);
        h.change = change->modelChangeType();
        const bool rows = change->modelChangeType() == QAccessibleTableModelChangeEvent::RowsInserted
                          || change->modelChangeType() == QAccessibleTableModelChangeEvent::RowsRemoved;
        h.first = rows ? change->firstRow() : change->firstColumn();
        h.last = rows ? change->lastRow() : change->lastColumn();
    } else if (event->type() == QAccessible::StateChanged) {
        h.checked = static_cast<QAccessibleStateChangeEvent *>(event)->changedStates().checked;
        h.checkedNow = iface && iface->state().checked;
    }
    s_heard.append(h);
}

QList<Heard> heard(QAccessible::Event type, QObject *object = nullptr)
{
    QList<Heard> out;
    for (const Heard &h : std::as_const(s_heard))
        if (h.type == type && (!object || h.object == object))
            out.append(h);
    return out;
}

// The board of these tests, bombs at (0, 0) and (1, 1):
//   B . . . .      2 1 0 0   counts around the safe cells
//   . B . . .    2   1 0 0
//   . . . . .    1 1 1 0 0
const QStringList Layout{"B....", ".B...", "....."};

// What a test does to a dialog once it is open, before it presses a button.
using DialogStep = std::function<void(QWidget *dialog)>;


} // namespace

Q_DECLARE_METATYPE(DialogStep)

class tst_Accessibility : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void statusLineIsNamedByItsCaption();
    void statusLineAnnouncesOncePerPass();
    void statusLineToldFromWhatReadersFound();
    void boardIsATableOfTheBoardSize();
    void cellsNameWhatThePlayerSees_data();
    void cellsNameWhatThePlayerSees();
    void seenCellsAnnounceTheirChange();
    void losingTileNamesWhatItShows_data();
    void losingTileNamesWhatItShows();
    void newSizeAnnouncesANewTable();
    void pointerFindsTheCellUnderIt_data();
    void pointerFindsTheCellUnderIt();
    void cellActionsReleaseAtTheCentre_data();
    void cellActionsReleaseAtTheCentre();
    void focusRequestBringsTheCellWhole_data();
    void focusRequestBringsTheCellWhole();
    void cutCellsReportThePartAClickReaches();
    void scrollingTellsWhatCameIntoView();
    void menuEntriesReturnAtOnce_data();
    void menuEntriesReturnAtOnce();
    void disabledEntryDoesNothing();
    void menuEntriesGiveTheirKeys_data();
    void menuEntriesGiveTheirKeys();
    void levelEntriesTellTheirCheckMark();
    void dialogButtonsReturnAtOnce_data();
    void dialogButtonsReturnAtOnce();
    void buttonsTellWhatTheyAre();
    void scoreTableHeadersWithoutRows();
    void scoreTableCellsAndSelection();

private:
    QAccessibleInterface *board() const { return QAccessible::queryAccessibleInterface(m_form->boardArea()); }
    QAccessibleInterface *status() const { return QAccessible::queryAccessibleInterface(m_form->statusBar); }
    QPoint cellCentre(int column, int row) const;
    // A new game on a side x side board, scrolled to (column, row) at the view's top left.
    void bigBoard(int side, int column, int row);
    QScrollArea *view() const { return m_form->boardPane()->view(); }
    QAccessibleInterface *entry(QAction *action) const { return QAccessible::queryAccessibleInterface(action); }
    void click(Qt::MouseButton button, int column, int row);

    ScriptedRandom *m_random = nullptr;
    ScriptedMessageBoxes *m_boxes = nullptr;
    CountingBeeper *m_beeper = nullptr;
    VorandelForm *m_form = nullptr;
};

void tst_Accessibility::initTestCase()
{
    QPlatformAccessibility *platform = QGuiApplicationPrivate::platformIntegration()->accessibility();
    QVERIFY(platform);
    platform->setActive(true);
    QVERIFY(QAccessible::isActive());
    QAccessible::installUpdateHandler(hear);
}

void tst_Accessibility::init()
{
    m_random = new ScriptedRandom(0.9f);
    m_boxes = new ScriptedMessageBoxes;
    m_beeper = new CountingBeeper;
    m_form = new VorandelForm;
    m_form->EndGame();
    m_form->AreaWidth = 5;
    m_form->AreaHeight = 3;
    m_form->ChangeSize();
    m_random->pushLayout(Layout);
    m_form->NewGame();
    m_form->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_form));
    QCoreApplication::processEvents();
    s_heard.clear();
}

void tst_Accessibility::cleanup()
{
    m_boxes->answers = {MessageAnswer::Yes};
    delete m_form;
    delete m_beeper;
    delete m_boxes;
    delete m_random;
    s_heard.clear();
}

QPoint tst_Accessibility::cellCentre(int column, int row) const
{
    const double tpp = m_form->twipsPerPixel();
    return QPoint(qRound((column * 300 + 150) / tpp), qRound((row * 300 + 150) / tpp));
}

void tst_Accessibility::click(Qt::MouseButton button, int column, int row)
{
    QTest::mouseClick(m_form->boardArea(), button, {}, cellCentre(column, row));
}

void tst_Accessibility::statusLineIsNamedByItsCaption()
{
    QAccessibleInterface *line = status();
    QVERIFY(line);
    // A status bar, which readers speak when it changes, with its caption
    // as its text.
    QCOMPARE(line->role(), QAccessible::StatusBar);
    QCOMPARE(line->text(QAccessible::Name), m_form->statusBar->text());
    QCOMPARE(line->text(QAccessible::Name), QStringLiteral("Votre score est de : 0 - Il reste 2 bombes."));
    QAccessibleTextInterface *text = line->textInterface();
    QVERIFY(text);
    QCOMPARE(text->text(0, text->characterCount()), line->text(QAccessible::Name));
    QCOMPARE(text->text(0, 9), QStringLiteral("Votre sco"));
    QCOMPARE(text->selectionCount(), 0);

    click(Qt::LeftButton, 4, 2);  // opens nine cells
    QCOMPARE(line->text(QAccessible::Name), QStringLiteral("Votre score est de : 9 - Il reste 2 bombes."));
    QCOMPARE(text->text(0, text->characterCount()), line->text(QAccessible::Name));

    // A character's place on the screen leads back to it.
    const QRect nine = text->characterRect(21);
    QVERIFY(!nine.isEmpty());
    QVERIFY(line->rect().contains(nine));
    QCOMPARE(text->offsetAtPoint(nine.center()), 21);
    QCOMPARE(text->text(21, 22), QStringLiteral("9"));
}

void tst_Accessibility::statusLineAnnouncesOncePerPass()
{
    StatusLabel *line = m_form->statusBar;
    // An opening rewrites the caption once per opened cell.
    click(Qt::LeftButton, 4, 2);
    QCOMPARE(heard(QAccessible::NameChanged, line).size(), 0);  // nothing before the event loop runs
    QCoreApplication::processEvents();
    QList<Heard> told = heard(QAccessible::NameChanged, line);
    QCOMPARE(told.size(), 1);
    QCOMPARE(told.first().name, QStringLiteral("Votre score est de : 9 - Il reste 2 bombes."));
    // Told as a text too: the caption heard before, replaced by the new one.
    QList<Heard> texts = heard(QAccessible::TextUpdated, line);
    QCOMPARE(texts.size(), 1);
    QCOMPARE(texts.first().removed, QStringLiteral("Votre score est de : 0 - Il reste 2 bombes."));
    QCOMPARE(texts.first().inserted, QStringLiteral("Votre score est de : 9 - Il reste 2 bombes."));

    // The same caption again is no change.
    s_heard.clear();
    line->setText(line->text());
    QCoreApplication::processEvents();
    QCOMPARE(heard(QAccessible::NameChanged, line).size(), 0);

    // A change and its undoing within one pass leave nothing to tell.
    const QString before = line->text();
    line->setText(QStringLiteral("autre"));
    line->setText(before);
    QCoreApplication::processEvents();
    QCOMPARE(heard(QAccessible::NameChanged, line).size(), 0);
    QCOMPARE(heard(QAccessible::TextUpdated, line).size(), 0);

    // Every later change is told.
    click(Qt::RightButton, 0, 0);
    QCoreApplication::processEvents();
    told = heard(QAccessible::NameChanged, line);
    QCOMPARE(told.size(), 1);
    QCOMPARE(told.first().name, QStringLiteral("Votre score est de : 9 - Il reste 1 bombes."));
    texts = heard(QAccessible::TextUpdated, line);
    QCOMPARE(texts.size(), 1);
    QCOMPARE(texts.first().removed, QStringLiteral("Votre score est de : 9 - Il reste 2 bombes."));
    QCOMPARE(texts.first().inserted, QStringLiteral("Votre score est de : 9 - Il reste 1 bombes."));
}

// Changes made while no reader listened are not told; the first one after
// a reader came is told from the caption it found.
void tst_Accessibility::statusLineToldFromWhatReadersFound()
{
    QPlatformAccessibility *platform = QGuiApplicationPrivate::platformIntegration()->accessibility();
    platform->setActive(false);
    StatusLabel *line = m_form->statusBar;
    line->setText(QStringLiteral("pendant l'absence"));
    QCoreApplication::processEvents();
    platform->setActive(true);
    QCOMPARE(heard(QAccessible::TextUpdated, line).size(), 0);
    line->setText(QStringLiteral("après"));
    QCoreApplication::processEvents();
    const QList<Heard> texts = heard(QAccessible::TextUpdated, line);
    QCOMPARE(texts.size(), 1);
    QCOMPARE(texts.first().removed, QStringLiteral("pendant l'absence"));
    QCOMPARE(texts.first().inserted, QStringLiteral("après"));
}

void tst_Accessibility::boardIsATableOfTheBoardSize()
{
    QAccessibleInterface *table = board();
    QVERIFY(table);
    QCOMPARE(table->role(), QAccessible::Table);
    QCOMPARE(table->text(QAccessible::Name), QStringLiteral("Aire de jeu"));
    QAccessibleTableInterface *cells = table->tableInterface();
    QVERIFY(cells);
    QCOMPARE(cells->columnCount(), 5);
    QCOMPARE(cells->rowCount(), 3);
    QVERIFY(!cells->cellAt(3, 0));
    QVERIFY(!cells->cellAt(0, 5));

    // Cells come row after row, and each knows its place and its table.
    QAccessibleInterface *cell = cells->cellAt(2, 1);
    QVERIFY(cell);
    QCOMPARE(cell->role(), QAccessible::Cell);
    QCOMPARE(cell->parent(), table);
    QCOMPARE(table->indexOfChild(cell), 2 * 5 + 1);
    QCOMPARE(table->child(2 * 5 + 1), cell);
    QCOMPARE(cells->cellAt(2, 1), cell);  // the same object when asked again
    QCOMPARE(cell->tableCellInterface()->rowIndex(), 2);
    QCOMPARE(cell->tableCellInterface()->columnIndex(), 1);
    QCOMPARE(cell->tableCellInterface()->table(), table);
    QCOMPARE(cell->text(QAccessible::Description), QStringLiteral("colonne 2, ligne 3"));
    QCOMPARE(cell->rect(), QRect(m_form->boardArea()->mapToGlobal(QPoint(20, 40)), QSize(20, 20)));

    // The table holds the cells alone; the status line, under the board's
    // view, is its own part of the window.
    QCOMPARE(table->childCount(), 15);
    QAccessibleInterface *line = status();
    QCOMPARE(line->parent(), QAccessible::queryAccessibleInterface(m_form->boardPane()));
    QCOMPARE(table->indexOfChild(line), -1);
}

void tst_Accessibility::cellsNameWhatThePlayerSees_data()
{
    QTest::addColumn<int>("column");
    QTest::addColumn<int>("row");
    QTest::addColumn<QString>("name");
    QTest::newRow("a covered bomb says only that it is covered") << 1 << 1 << "couverte";
    QTest::newRow("a covered safe cell says the same") << 0 << 2 << "couverte";
    QTest::newRow("a marked bomb says so") << 0 << 0 << "bombe marquée";
    QTest::newRow("an open cell with no bomb around") << 3 << 0 << "ouverte";
    QTest::newRow("an open cell next to one bomb") << 2 << 1 << "ouverte, 1 bombe autour";
    QTest::newRow("an open cell next to two bombs") << 1 << 0 << "ouverte, 2 bombes autour";
}

void tst_Accessibility::cellsNameWhatThePlayerSees()
{
    QFETCH(int, column);
    QFETCH(int, row);
    QFETCH(QString, name);

    QAccessibleTableInterface *cells = board()->tableInterface();
    QCOMPARE(cells->cellAt(row, column)->text(QAccessible::Name), QStringLiteral("couverte"));
    click(Qt::LeftButton, 4, 2);   // opens the three right-hand columns
    click(Qt::LeftButton, 1, 0);   // a cell with two bombs around
    click(Qt::RightButton, 0, 0);  // marks a bomb
    QVERIFY(m_form->FinirMenuItem->isEnabled());  // the game goes on
    QCOMPARE(cells->cellAt(row, column)->text(QAccessible::Name), name);
}

void tst_Accessibility::seenCellsAnnounceTheirChange()
{
    QAccessibleTableInterface *cells = board()->tableInterface();
    cells->cellAt(0, 3);  // a screen reader has looked at these two
    cells->cellAt(0, 1);
    click(Qt::LeftButton, 4, 2);
    QCOMPARE(heard(QAccessible::NameChanged).size(), 0);  // nothing before the event loop runs
    QCoreApplication::processEvents();

    // Only the seen cell that changed is told, once, with its new name; the
    // status line tells its own change.
    QList<Heard> cellsTold;
    for (const Heard &h : heard(QAccessible::NameChanged))
        if (h.row >= 0)
            cellsTold.append(h);
    QCOMPARE(cellsTold.size(), 1);
    QCOMPARE(cellsTold.first().row, 0);
    QCOMPARE(cellsTold.first().column, 3);
    QCOMPARE(cellsTold.first().name, QStringLiteral("ouverte"));
}

void tst_Accessibility::losingTileNamesWhatItShows_data()
{
    QTest::addColumn<int>("button");
    QTest::addColumn<int>("column");
    QTest::addColumn<int>("row");
    QTest::addColumn<QString>("name");
    QTest::newRow("a bomb opened shows the bomb") << int(Qt::LeftButton) << 1 << 1 << "bombe";
    QTest::newRow("a safe cell marked shows its count") << int(Qt::RightButton) << 0 << 2 << "ouverte, 1 bombe autour";
}

// The tile that a losing click draws stays on the board after the message,
// until the board is drawn again: the cell reads as that tile meanwhile, and
// as its state again once the next game has drawn the board.
void tst_Accessibility::losingTileNamesWhatItShows()
{
    QFETCH(int, button);
    QFETCH(int, column);
    QFETCH(int, row);
    QFETCH(QString, name);

    QAccessibleTableInterface *cells = board()->tableInterface();
    QAccessibleInterface *cell = cells->cellAt(row, column);  // a screen reader looks at it
    QCOMPARE(cell->text(QAccessible::Name), QStringLiteral("couverte"));
    const qsizetype before = m_boxes->shown.size();
    // The message is modal: the board paints while it is open.
    m_boxes->whileOpen = [](const MessageRequest &) { QCoreApplication::processEvents(); };
    click(Qt::MouseButton(button), column, row);
    QCOMPARE(m_boxes->texts().mid(before), QStringList{QStringLiteral("Perdu")});
    QCoreApplication::processEvents();
    QCOMPARE(cell->text(QAccessible::Name), name);
    QList<Heard> told;
    for (const Heard &h : heard(QAccessible::NameChanged))
        if (h.row == row && h.column == column)
            told.append(h);
    QCOMPARE(told.size(), 1);
    QCOMPARE(told.first().name, name);

    // A paint of another part of the board leaves the picture where it is;
    // the next game draws the whole board anew.
    BoardArea *area = m_form->boardArea();
    area->repaint(QRect(0, 0, area->width(), 1));
    QCOMPARE(cell->text(QAccessible::Name), name);
    s_heard.clear();
    m_random->pushLayout(Layout);
    m_form->NewGame();
    QCoreApplication::processEvents();
    QTRY_COMPARE(cell->text(QAccessible::Name), QStringLiteral("couverte"));
    const auto toldCovered = [&] {
        for (const Heard &h : heard(QAccessible::NameChanged))
            if (h.row == row && h.column == column && h.name == QStringLiteral("couverte"))
                return true;
        return false;
    };
    QTRY_VERIFY(toldCovered());
}

void tst_Accessibility::newSizeAnnouncesANewTable()
{
    QAccessibleTableInterface *cells = board()->tableInterface();
    QAccessibleInterface *stays = cells->cellAt(1, 2);
    QAccessibleInterface *goes = cells->cellAt(2, 4);
    QVERIFY(stays && goes);
    const QAccessible::Id goesId = QAccessible::uniqueId(goes);
    m_form->EndGame();
    m_form->AreaWidth = 7;
    m_form->AreaHeight = 2;
    m_form->ChangeSize();
    QCoreApplication::processEvents();

    // The row that went and the columns that came, as a table view tells
    // its model's changes.
    using Change = QAccessibleTableModelChangeEvent;
    QList<QList<int>> changes;
    for (const Heard &h : heard(QAccessible::TableModelChanged, m_form->boardArea()))
        changes.append({h.change, h.first, h.last});
    QCOMPARE(changes, (QList<QList<int>>{{Change::RowsRemoved, 2, 2}, {Change::ColumnsInserted, 5, 6}}));
    // The cell the reader held that the board no longer has is told gone,
    // while it still reads as itself, and is gone; the one that stays is the
    // same object.
    const QList<Heard> destroyed = heard(QAccessible::ObjectDestroyed);
    QCOMPARE(destroyed.size(), 1);
    QCOMPARE(destroyed.first().row, 2);
    QCOMPARE(destroyed.first().column, 4);
    QVERIFY(!QAccessible::accessibleInterface(goesId));
    QCOMPARE(cells->cellAt(1, 2), stays);
    QCOMPARE(cells->columnCount(), 7);
    QCOMPARE(cells->rowCount(), 2);
    QVERIFY(!cells->cellAt(2, 4));
    QVERIFY(cells->cellAt(1, 6));
    QCOMPARE(board()->childCount(), 7 * 2);

    // A new game of the same size is no new table.
    s_heard.clear();
    m_form->NewGame();
    QCoreApplication::processEvents();
    QCOMPARE(heard(QAccessible::TableModelChanged).size(), 0);
    QCOMPARE(heard(QAccessible::ObjectDestroyed).size(), 0);
}

void tst_Accessibility::pointerFindsTheCellUnderIt_data()
{
    QTest::addColumn<int>("side");     // 0: the 5 x 3 board; else a side x side board, scrolled
    QTest::addColumn<QPoint>("at");    // in the board widget's pixels; on a scrolled board, in its view's
    QTest::addColumn<int>("column");   // -1: the status line; -2: a scroll bar
    QTest::addColumn<int>("row");
    QTest::newRow("the centre of the first cell") << 0 << QPoint(10, 10) << 0 << 0;
    QTest::newRow("the first pixel of a cell") << 0 << QPoint(40, 20) << 2 << 1;
    QTest::newRow("the last pixel of a cell") << 0 << QPoint(39, 19) << 1 << 0;
    QTest::newRow("the last cell") << 0 << QPoint(99, 59) << 4 << 2;
    QTest::newRow("the status line under the board") << 0 << QPoint(10, 66) << -1 << -1;
    // Scrolled by 30 columns and 20 rows: the cell in view, not the one
    // that the same place holds on the board's first screen.
    QTest::newRow("a scrolled board, its first cell in view") << 100 << QPoint(5, 5) << 30 << 20;
    QTest::newRow("a scrolled board, further in") << 100 << QPoint(105, 65) << 35 << 23;
    QTest::newRow("a scrolled board, over its scroll bar") << 100 << QPoint(-3, 65) << -2 << -2;  // -3: from the right edge
}

void tst_Accessibility::pointerFindsTheCellUnderIt()
{
    QFETCH(int, side);
    QFETCH(QPoint, at);
    QFETCH(int, column);
    QFETCH(int, row);
    QCOMPARE(m_form->twipsPerPixel(), 15.0);
    QPoint global = m_form->boardArea()->mapToGlobal(at);
    if (side > 0) {
        m_form->EndGame();
        m_form->AreaWidth = Integer(side);
        m_form->AreaHeight = Integer(side);
        m_form->ChangeSize();
        m_form->NewGame();
        QScrollArea *view = m_form->boardPane()->view();
        view->horizontalScrollBar()->setValue(30 * 20);
        view->verticalScrollBar()->setValue(20 * 20);
        QCoreApplication::processEvents();
        QWidget *viewport = view->viewport();
        global = viewport->mapToGlobal(at.x() < 0 ? QPoint(view->width() + at.x(), at.y()) : at);
        if (column == -2) {
            QVERIFY(view->verticalScrollBar()->isVisible());
            QVERIFY(!viewport->rect().contains(viewport->mapFromGlobal(global)));
        }
    }

    // Down from the window, as a screen reader's mouse review looks.
    QAccessibleInterface *found = QAccessible::queryAccessibleInterface(m_form);
    while (QAccessibleInterface *deeper = found->childAt(global.x(), global.y()))
        found = deeper;
    if (column == -1) {
        QCOMPARE(found, status());
        return;
    }
    if (column == -2) {
        QCOMPARE(found->role(), QAccessible::ScrollBar);
        return;
    }
    QCOMPARE(found->role(), QAccessible::Cell);
    QCOMPARE(found->tableCellInterface()->columnIndex(), column);
    QCOMPARE(found->tableCellInterface()->rowIndex(), row);
    QVERIFY(found->rect().contains(global));
}

void tst_Accessibility::bigBoard(int side, int column, int row)
{
    m_form->EndGame();
    m_form->AreaWidth = Integer(side);
    m_form->AreaHeight = Integer(side);
    m_form->ChangeSize();
    m_form->NewGame();
    view()->horizontalScrollBar()->setValue(column * 20);
    view()->verticalScrollBar()->setValue(row * 20);
    QCoreApplication::processEvents();
    s_heard.clear();
}

void tst_Accessibility::cellActionsReleaseAtTheCentre_data()
{
    QTest::addColumn<QString>("action");
    QTest::addColumn<int>("column");
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("button");  // of the release that the board reports
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("message");
    QTest::newRow("opening a safe cell opens it") << "Ouvrir" << 2 << 0 << 1 << "ouverte, 1 bombe autour" << "";
    QTest::newRow("marking a bomb marks it") << "Marquer" << 1 << 1 << 2 << "bombe marquée" << "";
    QTest::newRow("opening a bomb loses, after the request returned") << "Ouvrir" << 0 << 0 << 1 << "bombe" << "Perdu";
    QTest::newRow("marking a safe cell loses the same way") << "Marquer" << 0 << 1 << 2 << "ouverte, 2 bombes autour" << "Perdu";
}

// A cell's actions are releases at its centre, told by the board as the
// mouse's are, and run once the request has returned.
void tst_Accessibility::cellActionsReleaseAtTheCentre()
{
    QFETCH(QString, action);
    QFETCH(int, column);
    QFETCH(int, row);
    QFETCH(int, button);
    QFETCH(QString, name);
    QFETCH(QString, message);

    QAccessibleInterface *cell = board()->tableInterface()->cellAt(row, column);
    QAccessibleActionInterface *actions = cell->actionInterface();
    QVERIFY(actions);
    QCOMPARE(actions->actionNames(), (QStringList{"Ouvrir", "Marquer", QAccessibleActionInterface::setFocusAction()}));
    QVERIFY(!actions->localizedActionDescription(action).isEmpty());

    QList<QList<double>> releases;
    connect(m_form->boardArea(), &BoardArea::released, this,
            [&](Integer b, Integer shift, Single x, Single y) { releases.append({double(b), double(shift), x, y}); });
    m_boxes->whileOpen = [&](const MessageRequest &) { QCoreApplication::processEvents(); };
    const qsizetype before = m_boxes->shown.size();
    actions->doAction(action);
    QVERIFY(releases.isEmpty());  // nothing yet: the request returns first
    QCOMPARE(cell->text(QAccessible::Name), QStringLiteral("couverte"));
    QCoreApplication::processEvents();

    QCOMPARE(releases, (QList<QList<double>>{{double(button), 0, column * 300 + 150.0, row * 300 + 150.0}}));
    QCOMPARE(m_boxes->texts().mid(before), message.isEmpty() ? QStringList{} : QStringList{message});
    QCoreApplication::processEvents();
    QCOMPARE(cell->text(QAccessible::Name), name);
    QCOMPARE(m_form->FinirMenuItem->isEnabled(), message.isEmpty());  // a loss ends the game
}

void tst_Accessibility::focusRequestBringsTheCellWhole_data()
{
    QTest::addColumn<int>("column");
    QTest::addColumn<int>("row");
    QTest::addColumn<QPoint>("scrolledTo");  // the view's top-left cell after the request
    // The window is the screen's 1280 x 1024 at most: about 60 x 45 cells
    // show from (10, 10), the last ones cut by the scroll bars.
    QTest::newRow("a cell far down and right") << 99 << 99 << QPoint(-1, -1);
    QTest::newRow("a cell above and left of the view") << 3 << 2 << QPoint(3, 2);
    QTest::newRow("a cell in view stays where it is") << 20 << 20 << QPoint(10, 10);
}

void tst_Accessibility::focusRequestBringsTheCellWhole()
{
    QFETCH(int, column);
    QFETCH(int, row);
    QFETCH(QPoint, scrolledTo);
    bigBoard(100, 10, 10);
    QAccessibleInterface *cell = board()->tableInterface()->cellAt(row, column);
    const bool inView = !cell->state().offscreen;
    QCOMPARE(inView, scrolledTo == QPoint(10, 10));

    cell->actionInterface()->doAction(QAccessibleActionInterface::setFocusAction());
    QCOMPARE(view()->horizontalScrollBar()->value(), 200);  // not before the request has returned
    QCoreApplication::processEvents();

    QVERIFY(!cell->state().offscreen);
    const QRect whole(m_form->boardArea()->mapToGlobal(QPoint(column * 20, row * 20)), QSize(20, 20));
    QCOMPARE(cell->rect(), whole);  // whole: nothing of it clipped
    const QWidget *viewport = view()->viewport();
    QVERIFY(QRect(viewport->mapToGlobal(QPoint(0, 0)), viewport->size()).contains(whole));
    if (scrolledTo.x() >= 0) {
        QCOMPARE(view()->horizontalScrollBar()->value(), scrolledTo.x() * 20);
        QCOMPARE(view()->verticalScrollBar()->value(), scrolledTo.y() * 20);
    } else {
        // The least scroll: the cell against the view's far edges.
        QCOMPARE(whole.right(), viewport->mapToGlobal(QPoint(viewport->width() - 1, 0)).x());
        QCOMPARE(whole.bottom(), viewport->mapToGlobal(QPoint(0, viewport->height() - 1)).y());
    }
}

// The cells of the view's last row and column are cut by the scroll bars:
// each reports the part that shows, and a click at the centre of what it
// reports lands on it.
void tst_Accessibility::cutCellsReportThePartAClickReaches()
{
    bigBoard(100, 0, 0);
    const QWidget *viewport = view()->viewport();
    QVERIFY(viewport->height() % 20 != 0);  // the view's last row is cut
    const int lastRow = viewport->height() / 20;
    QVERIFY(viewport->width() % 20 != 0);
    const int lastColumn = viewport->width() / 20;
    const QRect shown(viewport->mapToGlobal(QPoint(0, 0)), viewport->size());

    QList<QList<double>> releases;
    connect(m_form->boardArea(), &BoardArea::released, this,
            [&](Integer b, Integer, Single x, Single y) { releases.append({double(b), x, y}); });
    for (const QPoint at : {QPoint(5, lastRow), QPoint(lastColumn, 5), QPoint(lastColumn, lastRow)}) {
        QAccessibleInterface *cell = board()->tableInterface()->cellAt(at.y(), at.x());
        QVERIFY(!cell->state().offscreen);
        const QRect reported = cell->rect();
        QVERIFY(shown.contains(reported));
        QVERIFY(reported.width() < 20 || reported.height() < 20);
        releases.clear();
        QTest::mouseClick(m_form->boardArea(), Qt::RightButton, {}, m_form->boardArea()->mapFromGlobal(reported.center()));
        QCOMPARE(releases.size(), 1);
        QCOMPARE(int(releases.first()[1]) / 300, at.x());
        QCOMPARE(int(releases.first()[2]) / 300, at.y());
    }
    // The next row is wholly under the scroll bar: off the screen, where it lies.
    QAccessibleInterface *under = board()->tableInterface()->cellAt(lastRow + 1, 5);
    QVERIFY(under->state().offscreen);
    QCOMPARE(under->rect().size(), QSize(20, 20));
}

// A scroll tells, once the event loop runs: the table that its view shows
// other cells, and each cell a reader holds that came into view or left it.
void tst_Accessibility::scrollingTellsWhatCameIntoView()
{
    bigBoard(100, 0, 0);
    QAccessibleTableInterface *cells = board()->tableInterface();
    QAccessibleInterface *leaves = cells->cellAt(0, 0);
    QAccessibleInterface *stays = cells->cellAt(20, 20);
    QAccessibleInterface *comes = cells->cellAt(70, 5);
    QAccessibleInterface *staysOut = cells->cellAt(99, 99);
    QVERIFY(!leaves->state().offscreen && !stays->state().offscreen);
    QVERIFY(comes->state().offscreen && staysOut->state().offscreen);

    view()->verticalScrollBar()->setValue(40 * 20);  // rows 40 to about 85
    view()->verticalScrollBar()->setValue(50 * 20);
    const auto ofTheBoard = [this] {
        int n = 0;
        for (const Heard &h : std::as_const(s_heard))
            n += h.object == m_form->boardArea() || h.row >= 0;
        return n;
    };
    QCOMPARE(ofTheBoard(), 0);  // told once the event loop runs, once for both moves
    QCoreApplication::processEvents();
    QCOMPARE(heard(QAccessible::VisibleDataChanged, m_form->boardArea()).size(), 1);
    QStringList told;
    for (const Heard &h : s_heard)
        if (h.row >= 0)
            told << QStringLiteral("%1 %2 %3").arg(h.type == QAccessible::ObjectShow ? "show" : h.type == QAccessible::ObjectHide ? "hide" : "other").arg(h.column).arg(h.row);
    told.sort();
    QCOMPARE(told, (QStringList{"hide 0 0", "hide 20 20", "show 5 70"}));
    QVERIFY(comes->state().offscreen == false && leaves->state().offscreen && stays->state().offscreen);

    // No move, nothing told.
    s_heard.clear();
    view()->verticalScrollBar()->setValue(50 * 20);
    QCoreApplication::processEvents();
    QCOMPARE(ofTheBoard(), 0);
}

void tst_Accessibility::menuEntriesReturnAtOnce_data()
{
    QTest::addColumn<QString>("entry");
    QTest::addColumn<QString>("title");  // of the modal dialog, or the message the entry shows
    QTest::newRow("the size dialog") << "TailleMenuItem" << "Changer la taille de l'aire de jeu";
    QTest::newRow("the About box") << "AProposMenuItem" << "About Vorandel";
    QTest::newRow("the question before quitting") << "QuitterMenuItem" << VorandelForm::QuitQuestion;
}

// Pressed by assistive technology, an entry that opens a modal dialog
// returns first; the dialog opens in the next pass of the event loop.
void tst_Accessibility::menuEntriesReturnAtOnce()
{
    QFETCH(QString, entry);
    QFETCH(QString, title);
    m_form->EndGame();  // the size dialog is for between games
    auto *action = m_form->findChild<QAction *>(entry);
    QVERIFY(action);
    QAccessibleInterface *item = this->entry(action);
    QVERIFY(item);
    QCOMPARE(item->role(), QAccessible::MenuItem);
    QCOMPARE(item->actionInterface()->actionNames(), QStringList{QAccessibleActionInterface::pressAction()});

    QStringList seen;
    m_boxes->answers = {MessageAnswer::No};
    QTimer closer;
    connect(&closer, &QTimer::timeout, this, [&] {
        if (QWidget *modal = QApplication::activeModalWidget()) {
            seen << modal->windowTitle();
            modal->close();
        }
    });
    closer.start(10);
    const qsizetype before = m_boxes->shown.size();
    item->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    QVERIFY(!QApplication::activeModalWidget());
    QCOMPARE(m_boxes->shown.size(), before);
    QTRY_VERIFY(seen.contains(title) || m_boxes->texts().mid(before).contains(title));
    QTRY_VERIFY(!QApplication::activeModalWidget());
}

// "Nouvelle partie" is disabled while a game is in progress: pressed by a
// reader all the same, it leaves the game as it is.
void tst_Accessibility::disabledEntryDoesNothing()
{
    click(Qt::LeftButton, 4, 2);
    QAccessibleInterface *opened = board()->tableInterface()->cellAt(0, 4);
    QCOMPARE(opened->text(QAccessible::Name), QStringLiteral("ouverte"));
    QVERIFY(!m_form->NouvelleMenuItem->isEnabled());
    entry(m_form->NouvelleMenuItem)->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    QCOMPARE(opened->text(QAccessible::Name), QStringLiteral("ouverte"));
    QVERIFY(entry(m_form->NouvelleMenuItem)->state().disabled);
}

void tst_Accessibility::menuEntriesGiveTheirKeys_data()
{
    QTest::addColumn<QString>("entry");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QStringList>("keys");  // access key, keys from the window, shortcut
    QTest::newRow("a game entry") << "NouvelleMenuItem" << "Nouvelle partie" << QStringList{"N", "Alt+J, N", "Ctrl+N"};
    QTest::newRow("an entry whose access key is not its first letter") << "Zéro" << "Remise à zéro" << QStringList{"R", "Alt+S, R", "Ctrl+R"};
    QTest::newRow("a level entry") << "HardMenuItem" << "Difficile" << QStringList{"D", "Alt+N, D", "Ctrl+F3"};
}

void tst_Accessibility::menuEntriesGiveTheirKeys()
{
    QFETCH(QString, entry);
    QFETCH(QString, name);
    QFETCH(QStringList, keys);
    QAccessibleInterface *item = this->entry(m_form->findChild<QAction *>(entry));
    QVERIFY(item);
    QCOMPARE(item->text(QAccessible::Name), name);
    QCOMPARE(item->text(QAccessible::Accelerator), keys.last());
    // Enabled or not, as "Nouvelle partie" while a game is in progress.
    QCOMPARE(item->actionInterface()->keyBindingsForAction(QAccessibleActionInterface::pressAction()), keys);
    m_form->EndGame();
    QCOMPARE(item->actionInterface()->keyBindingsForAction(QAccessibleActionInterface::pressAction()), keys);
    // The entry is one of its menu's children.
    QAccessibleInterface *menu = item->parent();
    QVERIFY(menu);
    QCOMPARE(menu->role(), QAccessible::PopupMenu);
    QVERIFY(menu->indexOfChild(item) >= 0);
    QCOMPARE(menu->child(menu->indexOfChild(item)), item);
}

// The level entries are checkable, one checked, and a move of the mark by
// the keyboard tells both entries whose check state changed.
void tst_Accessibility::levelEntriesTellTheirCheckMark()
{
    QAccessibleInterface *easy = entry(m_form->EasyMenuItem);
    QAccessibleInterface *normal = entry(m_form->NormalMenuItem);
    QAccessibleInterface *hard = entry(m_form->HardMenuItem);
    for (QAccessibleInterface *level : {easy, normal, hard})
        QVERIFY(level->state().checkable);
    QVERIFY(!entry(m_form->NouvelleMenuItem)->state().checkable);
    QVERIFY(normal->state().checked && !easy->state().checked && !hard->state().checked);

    QVERIFY(QTest::qWaitForWindowActive(m_form));
    QTest::keyClick(m_form, Qt::Key_F1, Qt::ControlModifier);
    QVERIFY(easy->state().checked && !normal->state().checked);
    QStringList told;
    for (const Heard &h : heard(QAccessible::StateChanged))
        if (h.checked)
            told << h.name + (h.checkedNow ? " cochée" : " décochée");
    told.sort();
    QCOMPARE(told, (QStringList{"Facil cochée", "Normal décochée"}));

    s_heard.clear();
    QTest::keyClick(m_form, Qt::Key_F3, Qt::ControlModifier);
    told.clear();
    for (const Heard &h : heard(QAccessible::StateChanged))
        if (h.checked)
            told << h.name + (h.checkedNow ? " cochée" : " décochée");
    told.sort();
    QCOMPARE(told, (QStringList{"Difficile cochée", "Facil décochée"}));
}


void tst_Accessibility::dialogButtonsReturnAtOnce_data()
{
    QTest::addColumn<Opener>("open");
    QTest::addColumn<QString>("title");
    QTest::addColumn<DialogStep>("prepare");
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("message");  // part of the message the press shows; none: the press closes the dialog

    const DialogStep nothing = [](QWidget *) {};
    const DialogOpening size = opening::sizeDialog();
    QTest::newRow("the size dialog's OK with a width that is no number")
        << size.open << size.title
        << DialogStep([](QWidget *dialog) { dialog->findChild<QLineEdit *>("WidthTextBox")->setText("douze"); })
        << "OKButton" << TailleDialogBox::WidthError;
    QTest::newRow("the size dialog's Cancel") << size.open << size.title << nothing << "CancelButton" << QString();
    const DialogOpening about = opening::aboutBox();
    QTest::newRow("the About box's system information, the tool recorded nowhere")
        << about.open << about.title << nothing << "cmdSysInfo" << "System Information Is Unavailable At This Time";
    const DialogOpening identification = opening::identification();
    QTest::newRow("the identification's OK, the score file no database")
        << identification.open << identification.title << DialogStep([](QWidget *) {
               QFile file(QStringLiteral("Vorandel.mdb"));
               QVERIFY(file.open(QIODevice::WriteOnly));
               file.write("Pas une base de données.\n");
           })
        << "OKButton" << "Vorandel.mdb";
    const DialogOpening viewer = opening::scoreViewer();
    QTest::newRow("the score viewer's reset") << viewer.open << viewer.title << nothing << "ResetButton" << QString();
}

// Pressed by assistive technology, a dialog's button returns first; its
// click, with the message box it may open, comes in the next pass of the
// event loop.
void tst_Accessibility::dialogButtonsReturnAtOnce()
{
    QFETCH(Opener, open);
    QFETCH(QString, title);
    QFETCH(DialogStep, prepare);
    QFETCH(QString, button);
    QFETCH(QString, message);
    WorkDir work;  // an empty score file, and settings that record no tool
    IniSettings settings(work.file(QStringLiteral("settings.ini")));

    struct Seen
    {
        bool pressOffered = false;
        qsizetype boxesAtOnce = -1;
        bool openAtOnce = false;
        QStringList messagesNextPass;
        bool openNextPass = true;
    } seen;
    bool done = false;
    const qsizetype before = m_boxes->shown.size();
    QTimer watcher;
    connect(&watcher, &QTimer::timeout, this, [&] {
        QWidget *dialog = nullptr;
        for (QWidget *window : QApplication::topLevelWidgets())
            if (window->isVisible() && window->windowTitle() == title)
                dialog = window;
        if (done || !dialog)
            return;
        done = true;
        prepare(dialog);
        auto *pressed = dialog->findChild<QAbstractButton *>(button);
        QAccessibleInterface *iface = pressed ? QAccessible::queryAccessibleInterface(pressed) : nullptr;
        if (iface && iface->actionInterface()) {
            seen.pressOffered = iface->actionInterface()->actionNames().contains(QAccessibleActionInterface::pressAction());
            iface->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
            seen.boxesAtOnce = m_boxes->shown.size() - before;
            seen.openAtOnce = dialog->isVisible();
            QCoreApplication::processEvents();
            seen.messagesNextPass = m_boxes->texts().mid(before);
            seen.openNextPass = dialog->isVisible();
        }
        if (dialog->isVisible())
            dialog->close();
    });
    watcher.start(10);
    open(*m_form);
    QTRY_VERIFY(done);
    QTRY_VERIFY(!QApplication::activeModalWidget());
    watcher.stop();

    QVERIFY(seen.pressOffered);
    QCOMPARE(seen.boxesAtOnce, 0);
    QVERIFY(seen.openAtOnce);
    if (message.isEmpty()) {
        QVERIFY(!seen.openNextPass);
        QVERIFY(seen.messagesNextPass.isEmpty());
    } else {
        QCOMPARE(seen.messagesNextPass.size(), 1);
        QVERIFY2(seen.messagesNextPass[0].contains(message), qPrintable(seen.messagesNextPass[0]));
        QVERIFY(seen.openNextPass);
    }
}

// Beside its queued press, a button shows what the toolkit's own button
// shows: role, shown caption, access key, states; disabled, it offers no
// click, and a click asked for before it was disabled is dropped.
void tst_Accessibility::buttonsTellWhatTheyAre()
{
    QWidget panel;
    auto *yes = new QPushButton(QStringLiteral("&Oui"), &panel);
    yes->setDefault(true);
    auto *other = new QPushButton(QStringLiteral("Tout && rien"), &panel);
    auto *box = new QCheckBox(QStringLiteral("&Son"), &panel);
    int clicks = 0;
    connect(other, &QPushButton::clicked, this, [&] { ++clicks; });

    QAccessibleInterface *yesFace = QAccessible::queryAccessibleInterface(yes);
    QCOMPARE(yesFace->role(), QAccessible::Button);
    QCOMPARE(yesFace->text(QAccessible::Name), QStringLiteral("Oui"));
    QCOMPARE(yesFace->text(QAccessible::Accelerator), QKeySequence(Qt::Key_Enter).toString(QKeySequence::NativeText));
    QVERIFY(yesFace->state().defaultButton);
    QCOMPARE(yesFace->actionInterface()->keyBindingsForAction(QAccessibleActionInterface::pressAction()),
             QStringList{QStringLiteral("Alt+O")});

    QAccessibleInterface *otherFace = QAccessible::queryAccessibleInterface(other);
    QCOMPARE(otherFace->text(QAccessible::Name), QStringLiteral("Tout & rien"));
    QVERIFY(!otherFace->state().defaultButton);

    QAccessibleInterface *boxFace = QAccessible::queryAccessibleInterface(box);
    QCOMPARE(boxFace->role(), QAccessible::CheckBox);
    QCOMPARE(boxFace->text(QAccessible::Accelerator), QStringLiteral("Alt+S"));
    QVERIFY(boxFace->state().checkable);
    QVERIFY(boxFace->actionInterface()->actionNames().contains(QAccessibleActionInterface::toggleAction()));
    boxFace->actionInterface()->doAction(QAccessibleActionInterface::toggleAction());
    QVERIFY(!box->isChecked());
    QCoreApplication::processEvents();
    QVERIFY(box->isChecked());
    QVERIFY(boxFace->state().checked);

    otherFace->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    other->setEnabled(false);
    QCoreApplication::processEvents();
    QCOMPARE(clicks, 0);
    QVERIFY(!otherFace->actionInterface()->actionNames().contains(QAccessibleActionInterface::pressAction()));
    otherFace->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    QCoreApplication::processEvents();
    QCOMPARE(clicks, 0);
    other->setEnabled(true);
    otherFace->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    QCoreApplication::processEvents();
    QCOMPARE(clicks, 1);
}

namespace {

// The score viewer opened from the menu, and its grid.
QTableView *openScoreTable(VorandelForm &form)
{
    form.Consulter->trigger();
    for (QWidget *window : QApplication::topLevelWidgets())
        if (auto *viewer = qobject_cast<ScoresDialogBox *>(window); viewer && viewer->isVisible())
            return viewer->MaGrille;
    return nullptr;
}

const QStringList ScoreColumns{"Id", "Nom", "Prenom", "Score", "Niveau"};

} // namespace

// A reader asks a column's header of the first row's cell; with no scores
// to list, the headers themselves answer, and remain the table's children.
void tst_Accessibility::scoreTableHeadersWithoutRows()
{
    WorkDir work;
    QTableView *grid = openScoreTable(*m_form);
    QVERIFY(grid);
    QAccessibleInterface *table = QAccessible::queryAccessibleInterface(grid);
    QVERIFY(table && table->tableInterface());
    QAccessibleTableInterface *cells = table->tableInterface();
    QCOMPARE(table->role(), QAccessible::Table);
    QCOMPARE(table->text(QAccessible::Name), QStringLiteral("Table des scores"));
    QCOMPARE(cells->rowCount(), 0);
    QCOMPARE(cells->columnCount(), ScoreColumns.size());
    for (int column = 0; column < ScoreColumns.size(); ++column) {
        QCOMPARE(cells->columnDescription(column), ScoreColumns[column]);
        QAccessibleInterface *first = cells->cellAt(0, column);
        QVERIFY(first && first->tableCellInterface());
        const QList<QAccessibleInterface *> headers = first->tableCellInterface()->columnHeaderCells();
        QCOMPARE(headers.size(), 1);
        QCOMPARE(headers[0]->role(), QAccessible::ColumnHeader);
        QCOMPARE(headers[0]->text(QAccessible::Name), ScoreColumns[column]);
        QCOMPARE(headers[0]->parent(), table);
        QCOMPARE(table->indexOfChild(headers[0]), column + 1);
        QVERIFY(!headers[0]->rect().isEmpty());
    }
    QVERIFY(!cells->cellAt(1, 0));
    QVERIFY(!cells->cellAt(0, ScoreColumns.size()));
    grid->window()->close();
}

// With scores listed, the cells are Qt's as before: text, place, their
// column's header, the view's focus announcements resolved to them, and
// selection by row.
void tst_Accessibility::scoreTableCellsAndSelection()
{
    WorkDir work;
    {
        ScoreStore store;
        QVERIFY(store.AppendScore(QStringLiteral("Ours"), QStringLiteral("Petit"), 12, 20, 10));
        QVERIFY(store.AppendScore(QStringLiteral("Loup"), QStringLiteral("Grand"), 30, 40, 25));
    }
    QTableView *grid = openScoreTable(*m_form);
    QVERIFY(grid);
    QTRY_COMPARE(grid->model()->rowCount(), 2);
    QAccessibleInterface *table = QAccessible::queryAccessibleInterface(grid);
    QAccessibleTableInterface *cells = table->tableInterface();
    QCOMPARE(cells->rowCount(), 2);
    QCOMPARE(table->childCount(), 3 * (ScoreColumns.size() + 1));

    QAccessibleInterface *name = cells->cellAt(0, 1);
    QVERIFY(name && name->tableCellInterface());
    QCOMPARE(name->role(), QAccessible::Cell);
    QCOMPARE(name->text(QAccessible::Name), grid->model()->index(0, 1).data().toString());
    QCOMPARE(name->tableCellInterface()->rowIndex(), 0);
    QCOMPARE(name->tableCellInterface()->columnIndex(), 1);
    QCOMPARE(name->tableCellInterface()->columnHeaderCells(), QList<QAccessibleInterface *>{table->child(2)});
    QCOMPARE(name->parent(), table);
    const QRect shown = grid->visualRect(grid->model()->index(0, 1));
    QCOMPARE(name->rect(), shown.translated(grid->viewport()->mapToGlobal(QPoint(0, 0))));
    QCOMPARE(table->childAt(name->rect().center().x(), name->rect().center().y()), name);
    QCOMPARE(cells->cellAt(1, 3)->text(QAccessible::Name), grid->model()->index(1, 3).data().toString());

    // The view's own focus announcement names the cell a reader is given.
    s_heard.clear();
    grid->setFocus();
    grid->setCurrentIndex(grid->model()->index(1, 2));
    const QList<Heard> focus = heard(QAccessible::Focus, grid);
    QVERIFY(!focus.isEmpty());
    QCOMPARE(focus.last().row, 1);
    QCOMPARE(focus.last().column, 2);
    QCOMPARE(table->focusChild(), cells->cellAt(1, 2));

    // One row at a time, as the viewer selects.
    QVERIFY(cells->selectRow(0));
    QCOMPARE(cells->selectedRows(), QList<int>{0});
    QVERIFY(cells->isRowSelected(0));
    QVERIFY(cells->cellAt(0, 4)->state().selected);
    QCOMPARE(cells->selectedCellCount(), ScoreColumns.size());
    QVERIFY(!cells->selectColumn(1));
    QVERIFY(cells->selectRow(1));
    QCOMPARE(cells->selectedRows(), QList<int>{1});
    QVERIFY(!cells->unselectRow(1));  // a single selection is never emptied

    // A cell's Toggle selects its row in the next pass.
    QAccessibleInterface *other = cells->cellAt(0, 0);
    other->actionInterface()->doAction(QAccessibleActionInterface::toggleAction());
    QCOMPARE(cells->selectedRows(), QList<int>{1});
    QCoreApplication::processEvents();
    QCOMPARE(cells->selectedRows(), QList<int>{0});
    grid->window()->close();
}

QTEST_MAIN(tst_Accessibility)
#include "tst_accessibility.moc"
