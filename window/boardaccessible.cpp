// SPDX-License-Identifier: GPL-3.0-or-later
#include "boardaccessible.h"

#include "boardarea.h"
#include "nextpass.h"

#include "board/tileset.h"
#include "field/minefield.h"
#include "platform/twips.h"

#include <QWidget>

const QString BoardAccessible::Name = QStringLiteral("Aire de jeu");
const QString BoardAccessible::OpenAction = QStringLiteral("Ouvrir");
const QString BoardAccessible::MarkAction = QStringLiteral("Marquer");

namespace {

// One cell of the board's table. It holds no state of the cell: its name is
// read from the mine field whenever it is asked for.
class BoardCellAccessible : public QAccessibleInterface,
                            public QAccessibleTableCellInterface,
                            public QAccessibleActionInterface
{
public:
    BoardCellAccessible(BoardArea *area, int column, int row) : m_area(area), m_column(column), m_row(row) {}

    bool isValid() const override
    {
        const BoardAccessible *board = table_();
        return board && board->holdsCell(m_column, m_row);
    }
    QObject *object() const override { return nullptr; }
    QWindow *window() const override
    {
        const BoardAccessible *board = table_();
        return board ? board->window() : nullptr;
    }
    QAccessibleInterface *childAt(int, int) const override { return nullptr; }
    QAccessibleInterface *parent() const override { return table(); }
    QAccessibleInterface *child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface *) const override { return -1; }

    QString text(QAccessible::Text t) const override
    {
        const BoardAccessible *board = table_();
        if (!board || !isValid())
            return {};
        switch (t) {
        case QAccessible::Name:
            return BoardAccessible::cellName(*board->area(), m_column, m_row);
        case QAccessible::Description:
            return QStringLiteral("colonne %1, ligne %2").arg(m_column + 1).arg(m_row + 1);
        default:
            return {};
        }
    }
    void setText(QAccessible::Text, const QString &) override {}
    QRect rect() const override
    {
        const BoardAccessible *board = table_();
        return board && isValid() ? board->cellScreenRect(m_column, m_row) : QRect();
    }
    QAccessible::Role role() const override { return QAccessible::Cell; }
    QAccessible::State state() const override
    {
        QAccessible::State state;
        const BoardAccessible *board = table_();
        if (!board || !isValid()) {
            state.invalid = true;
            return state;
        }
        state.readOnly = true;
        // A cell scrolled out of view, or on a hidden board, is off the
        // screen; one that the view shows in part is on it, its extents
        // clipped to the part shown.
        const BoardArea *area = board->area();
        state.invisible = !area->isVisible();
        state.offscreen = !board->isCellShown(m_column, m_row);
        return state;
    }
    void *interface_cast(QAccessible::InterfaceType t) override
    {
        if (t == QAccessible::TableCellInterface)
            return static_cast<QAccessibleTableCellInterface *>(this);
        if (t == QAccessible::ActionInterface)
            return static_cast<QAccessibleActionInterface *>(this);
        return nullptr;
    }

    // A release of the left button at the cell's centre, of the right one,
    // and the scroll that shows the cell whole (what the toolkit's bridge
    // runs for a request to give the cell the focus). Each runs in the next
    // pass of the event loop: the request returns at once, even when the
    // release ends the game and its message waits for the player.
    QStringList actionNames() const override
    {
        return {BoardAccessible::OpenAction, BoardAccessible::MarkAction, setFocusAction()};
    }
    QString localizedActionName(const QString &name) const override
    {
        if (name == setFocusAction())
            return QStringLiteral("Montrer");
        return name;
    }
    QString localizedActionDescription(const QString &name) const override
    {
        if (name == BoardAccessible::OpenAction)
            return QStringLiteral("Ouvre la cellule, comme un clic gauche");
        if (name == BoardAccessible::MarkAction)
            return QStringLiteral("Marque la cellule comme une bombe, comme un clic droit");
        if (name == setFocusAction())
            return QStringLiteral("Fait défiler l'aire de jeu jusqu'à la cellule");
        return {};
    }
    void doAction(const QString &name) override
    {
        if (!m_area || !isValid())
            return;
        const int column = m_column;
        const int row = m_row;
        BoardArea *area = m_area.data();
        // Carried by the board widget: gone with it, and only for a cell
        // that the board still has when it runs.
        const auto later = [area, column, row](auto &&work) {
            runInNextPass(area, [area, column, row, work] {
                if (column < area->field().usedColumns() && row < area->field().usedRows())
                    work(area, column, row);
            });
        };
        if (name == BoardAccessible::OpenAction)
            later([](BoardArea *a, int c, int r) { a->releaseAtCentre(MineField::LeftButton, c, r); });
        else if (name == BoardAccessible::MarkAction)
            later([](BoardArea *a, int c, int r) { a->releaseAtCentre(MineField::RightButton, c, r); });
        else if (name == setFocusAction())
            later([](BoardArea *a, int c, int r) { a->bringIntoView(c, r); });
    }
    QStringList keyBindingsForAction(const QString &) const override { return {}; }

    bool isSelected() const override { return false; }
    QList<QAccessibleInterface *> columnHeaderCells() const override { return {}; }
    QList<QAccessibleInterface *> rowHeaderCells() const override { return {}; }
    int columnIndex() const override { return m_column; }
    int rowIndex() const override { return m_row; }
    int columnExtent() const override { return 1; }
    int rowExtent() const override { return 1; }
    QAccessibleInterface *table() const override
    {
        return m_area ? QAccessible::queryAccessibleInterface(m_area.data()) : nullptr;
    }

private:
    const BoardAccessible *table_() const { return dynamic_cast<const BoardAccessible *>(table()); }

    QPointer<BoardArea> m_area;
    int m_column;
    int m_row;
};

int cellKey(int column, int row)
{
    return row * MineField::GridSize + column;
}

} // namespace

BoardAccessible::BoardAccessible(BoardArea *area)
    : QAccessibleWidget(area, QAccessible::Table, Name),
      m_columns(area->field().usedColumns()),
      m_rows(area->field().usedRows()),
      m_shown(area->shownRect())
{
}

BoardAccessible::~BoardAccessible()
{
    forgetCells();
}

namespace {

QString openName(int around)
{
    if (around == 0)
        return QStringLiteral("ouverte");
    if (around == 1)
        return QStringLiteral("ouverte, 1 bombe autour");
    return QStringLiteral("ouverte, %1 bombes autour").arg(around);
}

} // namespace

QString BoardAccessible::cellName(const BoardArea &area, int column, int row)
{
    const int tile = TileSet::tileIndex(area.tileShownOver(column, row));
    if (tile == TileSet::BombTile)
        return QStringLiteral("bombe");
    if (tile >= 0)
        return openName(tile);  // the tile of a count
    return cellName(area.field(), column, row);
}

QString BoardAccessible::cellName(const MineField &field, int column, int row)
{
    switch (field.cellCode(column, row)) {
    case MineField::CellOpen:
        return openName(field.bombsAround(static_cast<Integer>(column), static_cast<Integer>(row)));
    case MineField::CellFlagged:
        return QStringLiteral("bombe marquée");
    default:
        // Bomb or not: the player cannot tell, nor can the screen reader.
        return QStringLiteral("couverte");
    }
}

BoardArea *BoardAccessible::area() const
{
    return static_cast<BoardArea *>(widget());
}

const MineField &BoardAccessible::field() const
{
    return area()->field();
}

void *BoardAccessible::interface_cast(QAccessible::InterfaceType t)
{
    if (t == QAccessible::TableInterface)
        return static_cast<QAccessibleTableInterface *>(this);
    return QAccessibleWidget::interface_cast(t);
}

QString BoardAccessible::text(QAccessible::Text t) const
{
    if (t == QAccessible::Name)
        return Name;
    return QAccessibleWidget::text(t);
}

QAccessible::Role BoardAccessible::role() const
{
    return QAccessible::Table;
}

int BoardAccessible::columnCount() const
{
    return field().usedColumns();
}

int BoardAccessible::rowCount() const
{
    return field().usedRows();
}

QString BoardAccessible::columnDescription(int column) const
{
    return QStringLiteral("colonne %1").arg(column + 1);
}

QString BoardAccessible::rowDescription(int row) const
{
    return QStringLiteral("ligne %1").arg(row + 1);
}

QAccessibleInterface *BoardAccessible::cellAt(int row, int column) const
{
    if (row < 0 || column < 0 || row >= rowCount() || column >= columnCount())
        return nullptr;
    const int key = cellKey(column, row);
    auto found = m_cells.constFind(key);
    if (found != m_cells.constEnd())
        return QAccessible::accessibleInterface(found->id);
    QAccessibleInterface *cell = new BoardCellAccessible(area(), column, row);
    const QAccessible::Id id = QAccessible::registerAccessibleInterface(cell);
    m_cells.insert(key, {id, cellName(*area(), column, row)});
    return cell;
}

int BoardAccessible::childCount() const
{
    return cellCount() + QAccessibleWidget::childCount();
}

QAccessibleInterface *BoardAccessible::child(int index) const
{
    if (index < 0)
        return nullptr;
    const int columns = columnCount();
    if (index < cellCount())
        return cellAt(index / columns, index % columns);
    return QAccessibleWidget::child(index - cellCount());
}

int BoardAccessible::indexOfChild(const QAccessibleInterface *child) const
{
    if (!child)
        return -1;
    if (child->role() == QAccessible::Cell && child->parent() == this) {
        auto *cell = const_cast<QAccessibleInterface *>(child)->tableCellInterface();
        if (cell && cell->rowIndex() < rowCount() && cell->columnIndex() < columnCount())
            return cell->rowIndex() * columnCount() + cell->columnIndex();
        return -1;
    }
    const int index = QAccessibleWidget::indexOfChild(child);
    return index < 0 ? -1 : cellCount() + index;
}

QRect BoardAccessible::cellRect(int column, int row) const
{
    return area()->cellRect(column, row);
}

bool BoardAccessible::isCellShown(int column, int row) const
{
    return cellRect(column, row).intersects(area()->shownRect());
}

// A cell in view reports the part of it that shows: the centre of its
// extents is then a point of the cell that a click reaches, never the
// scroll bar over the rest. A cell out of view reports where it lies.
QRect BoardAccessible::cellScreenRect(int column, int row) const
{
    const QRect whole = cellRect(column, row);
    const QRect shown = whole & area()->shownRect();
    const QRect local = shown.isEmpty() ? whole : shown;
    return QRect(area()->mapToGlobal(local.topLeft()), local.size());
}

bool BoardAccessible::cellAtPoint(QPoint local, int *column, int *row) const
{
    const MineField &f = field();
    if (local.x() < 0 || local.y() < 0 || f.ButtonWidth <= 0 || f.ButtonHeight <= 0)
        return false;
    const double tpp = twips::perPixel(area());
    // The estimate from the cell size, then the neighbour whose rectangle
    // really holds the point (cell edges are rounded to whole pixels).
    int c = static_cast<int>(local.x() * tpp / f.ButtonWidth);
    int r = static_cast<int>(local.y() * tpp / f.ButtonHeight);
    if (c > 0 && local.x() < cellRect(c, 0).left())
        --c;
    else if (local.x() >= cellRect(c, 0).right() + 1)
        ++c;
    if (r > 0 && local.y() < cellRect(0, r).top())
        --r;
    else if (local.y() >= cellRect(0, r).bottom() + 1)
        ++r;
    if (c >= columnCount() || r >= rowCount())
        return false;
    *column = c;
    *row = r;
    return true;
}

QAccessibleInterface *BoardAccessible::childAt(int x, int y) const
{
    // The widgets over the board first, as they are painted over it.
    for (int i = QAccessibleWidget::childCount() - 1; i >= 0; --i) {
        QAccessibleInterface *over = QAccessibleWidget::child(i);
        if (over && over->isValid() && !over->state().invisible && over->rect().contains(x, y))
            return over;
    }
    int column = 0, row = 0;
    if (!cellAtPoint(area()->mapFromGlobal(QPoint(x, y)), &column, &row))
        return nullptr;
    return cellAt(row, column);
}

// The table tells its own changes of size (announceNewSize), which keep the
// cells that stay; only a reset forgets them all.
void BoardAccessible::modelChange(QAccessibleTableModelChangeEvent *event)
{
    if (event->modelChangeType() == QAccessibleTableModelChangeEvent::ModelReset)
        forgetCells();
}

bool BoardAccessible::holdsCell(int column, int row) const
{
    if (column < columnCount() && row < rowCount())
        return true;
    // While the cells of the board that was are told gone.
    return m_retiring && column < m_columns && row < m_rows;
}

void BoardAccessible::forgetCells()
{
    for (const Known &known : std::as_const(m_cells))
        QAccessible::deleteAccessibleInterface(known.id);
    m_cells.clear();
}

void BoardAccessible::scheduleAnnouncement()
{
    if (m_announcePending)
        return;
    m_announcePending = true;
    // The board widget carries the call: if it goes first, nothing runs.
    QMetaObject::invokeMethod(
        area(),
        [area = area()] {
            if (auto *board = dynamic_cast<BoardAccessible *>(QAccessible::queryAccessibleInterface(area)))
                board->announceChanges();
        },
        Qt::QueuedConnection);
}

void BoardAccessible::announceChanges()
{
    m_announcePending = false;
    if (columnCount() != m_columns || rowCount() != m_rows)
        announceNewSize();
    for (auto it = m_cells.begin(); it != m_cells.end(); ++it) {
        const int column = it.key() % MineField::GridSize;
        const int row = it.key() / MineField::GridSize;
        const QString name = cellName(*area(), column, row);
        if (name == it->name)
            continue;
        it->name = name;
        QAccessibleEvent changed(QAccessible::accessibleInterface(it->id), QAccessible::NameChanged);
        QAccessible::updateAccessibility(&changed);
    }
    announceView();
}

// The rows and columns that went and came, as a table view tells a model's
// change; each cell a reader holds that the board no longer has is told
// gone, and the cells that stay are the same objects.
void BoardAccessible::announceNewSize()
{
    const int oldColumns = m_columns;
    const int oldRows = m_rows;
    const int columns = columnCount();
    const int rows = rowCount();
    m_retiring = true;
    QList<int> gone;
    for (auto it = m_cells.cbegin(); it != m_cells.cend(); ++it) {
        if (it.key() % MineField::GridSize < columns && it.key() / MineField::GridSize < rows)
            continue;
        gone.append(it.key());
        QAccessibleEvent destroyed(QAccessible::accessibleInterface(it->id), QAccessible::ObjectDestroyed);
        QAccessible::updateAccessibility(&destroyed);
    }
    m_retiring = false;
    for (int key : std::as_const(gone))
        QAccessible::deleteAccessibleInterface(m_cells.take(key).id);
    m_columns = columns;
    m_rows = rows;

    using Change = QAccessibleTableModelChangeEvent;
    const auto tell = [this](Change::ModelChangeType type, int first, int last, bool rows) {
        if (last < first)
            return;
        Change change(area(), type);
        if (rows) {
            change.setFirstRow(first);
            change.setLastRow(last);
        } else {
            change.setFirstColumn(first);
            change.setLastColumn(last);
        }
        QAccessible::updateAccessibility(&change);
    };
    tell(Change::RowsRemoved, rows, oldRows - 1, true);
    tell(Change::ColumnsRemoved, columns, oldColumns - 1, false);
    tell(Change::RowsInserted, oldRows, rows - 1, true);
    tell(Change::ColumnsInserted, oldColumns, columns - 1, false);
}

// After a scroll or a change of the view's size: the table tells that it
// shows other cells, and each cell a reader holds whose showing state
// changed tells its own. Only a cell in the rectangle around the old view
// and the new one can have changed: whichever are fewer, the cells held or
// the cells of that rectangle, are looked at.
void BoardAccessible::announceView()
{
    const QRect shown = area()->shownRect();
    if (shown == m_shown)
        return;
    const QRect before = m_shown;
    m_shown = shown;
    QAccessibleEvent visible(area(), QAccessible::VisibleDataChanged);
    QAccessible::updateAccessibility(&visible);
    if (m_cells.isEmpty())
        return;
    const QRect changed = before.isEmpty() ? shown : shown.isEmpty() ? before : before | shown;
    const auto told = [&](int column, int row, Known &known) {
        const QRect cell = cellRect(column, row);
        if (cell.intersects(before) == cell.intersects(shown))
            return;
        // Told as a cell that shows or hides: the toolkit's bridge tells
        // that as the change of the cell's showing state.
        QAccessibleEvent event(QAccessible::accessibleInterface(known.id),
                               cell.intersects(shown) ? QAccessible::ObjectShow : QAccessible::ObjectHide);
        QAccessible::updateAccessibility(&event);
    };
    // The cells of the changed rectangle or the cells held, whichever are fewer.
    int firstColumn = 0, firstRow = 0, lastColumn = -1, lastRow = -1;
    cellAtPoint(changed.topLeft(), &firstColumn, &firstRow);
    if (!cellAtPoint(changed.bottomRight(), &lastColumn, &lastRow)) {
        lastColumn = columnCount() - 1;
        lastRow = rowCount() - 1;
    }
    const qsizetype inRectangle = qsizetype(lastColumn - firstColumn + 1) * (lastRow - firstRow + 1);
    if (inRectangle < m_cells.size()) {
        for (int row = firstRow; row <= lastRow; ++row)
            for (int column = firstColumn; column <= lastColumn; ++column) {
                auto found = m_cells.find(cellKey(column, row));
                if (found != m_cells.end())
                    told(column, row, *found);
            }
    } else {
        for (auto it = m_cells.begin(); it != m_cells.end(); ++it)
            told(it.key() % MineField::GridSize, it.key() / MineField::GridSize, *it);
    }
}

namespace boardaccessible {

void boardChanged(BoardArea *area)
{
    if (!area || !QAccessible::isActive())
        return;
    if (auto *board = dynamic_cast<BoardAccessible *>(QAccessible::queryAccessibleInterface(area)))
        board->scheduleAnnouncement();
}

void viewChanged(BoardArea *area)
{
    boardChanged(area);
}

} // namespace boardaccessible
