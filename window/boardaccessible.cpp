// SPDX-License-Identifier: GPL-3.0-or-later
#include "boardaccessible.h"

#include "boardarea.h"

#include "board/tileset.h"
#include "field/minefield.h"
#include "platform/twips.h"

#include <QWidget>

const QString BoardAccessible::Name = QStringLiteral("Aire de jeu");

namespace {

// One cell of the board's table. It holds no state of the cell: its name is
// read from the mine field whenever it is asked for.
class BoardCellAccessible : public QAccessibleInterface, public QAccessibleTableCellInterface
{
public:
    BoardCellAccessible(BoardArea *area, int column, int row) : m_area(area), m_column(column), m_row(row) {}

    bool isValid() const override
    {
        const BoardAccessible *board = table_();
        return board && m_column < board->columnCount() && m_row < board->rowCount();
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
        // A cell scrolled out of view, or on a hidden board, is off the screen.
        const BoardArea *area = board->area();
        state.invisible = !area->isVisible();
        state.offscreen = !area->visibleRegion().intersects(board->cellRect(m_column, m_row));
        return state;
    }
    void *interface_cast(QAccessible::InterfaceType t) override
    {
        return t == QAccessible::TableCellInterface ? static_cast<QAccessibleTableCellInterface *>(this) : nullptr;
    }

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
      m_rows(area->field().usedRows())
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
    const MineField &f = field();
    const double tpp = twips::perPixel(area());
    const int left = twips::toPixels(double(f.ButtonWidth) * column, tpp);
    const int top = twips::toPixels(double(f.ButtonHeight) * row, tpp);
    const int right = twips::toPixels(double(f.ButtonWidth) * (column + 1), tpp);
    const int bottom = twips::toPixels(double(f.ButtonHeight) * (row + 1), tpp);
    return QRect(left, top, right - left, bottom - top);
}

QRect BoardAccessible::cellScreenRect(int column, int row) const
{
    const QRect local = cellRect(column, row);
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

void BoardAccessible::modelChange(QAccessibleTableModelChangeEvent *)
{
    forgetCells();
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
    if (columnCount() != m_columns || rowCount() != m_rows) {
        m_columns = columnCount();
        m_rows = rowCount();
        QAccessibleTableModelChangeEvent reset(area(), QAccessibleTableModelChangeEvent::ModelReset);
        QAccessible::updateAccessibility(&reset);
        forgetCells();
        return;
    }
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
}

namespace boardaccessible {

void boardChanged(BoardArea *area)
{
    if (!area || !QAccessible::isActive())
        return;
    if (auto *board = dynamic_cast<BoardAccessible *>(QAccessible::queryAccessibleInterface(area)))
        board->scheduleAnnouncement();
}

} // namespace boardaccessible
