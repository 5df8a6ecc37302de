// SPDX-License-Identifier: GPL-3.0-or-later
#include "window/boardaccessible.h"
#include "window/boardarea.h"
#include "window/boardpane.h"
#include "window/statuslabel.h"
#include "window/vorandelform.h"

#include "support/scripted.h"

#include <QAccessible>
#include <QScrollArea>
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
    QString removed;   // of a text update: the text replaced and the new one
    QString inserted;  // of a table change: its first and last row or column
    int first = -1;
    int last = -1;
    int change = -1;   // of a table change: its kind
    bool checked = false;  // of a state change: whether the check state changed, and to what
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

} // namespace

class tst_Accessibility : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void statusLineIsNamedByItsCaption();
    void statusLineAnnouncesOncePerPass();
    void boardIsATableOfTheBoardSize();
    void cellsNameWhatThePlayerSees_data();
    void cellsNameWhatThePlayerSees();
    void seenCellsAnnounceTheirChange();
    void losingTileNamesWhatItShows_data();
    void losingTileNamesWhatItShows();
    void newSizeAnnouncesANewTable();
    void pointerFindsTheCellUnderIt_data();
    void pointerFindsTheCellUnderIt();

private:
    QAccessibleInterface *board() const { return QAccessible::queryAccessibleInterface(m_form->boardArea()); }
    QAccessibleInterface *status() const { return QAccessible::queryAccessibleInterface(m_form->statusBar); }
    QPoint cellCentre(int column, int row) const;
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

QTEST_MAIN(tst_Accessibility)
#include "tst_accessibility.moc"
