// SPDX-License-Identifier: GPL-3.0-or-later
#include "tableaccessible.h"

#include "nextpass.h"

#include <QHeaderView>
#include <QItemSelectionModel>
#include <QTableView>

namespace {

// The children stand in rows of columnCount() + 1: the header row first, and
// in each row the row's header first; the corner is child 0.
int stride(const QTableView *view)
{
    // With 3 columns the stride is 4: children 0 to 3 are the corner and the column headers, child
    // 4 is the header of row 0 and child 5 its first cell. The model is read without a test, so
    // callers must know that there is one.
    return view->model()->columnCount(view->rootIndex()) + 1;
}

QRect globalRect(const QWidget *widget, const QRect &local)
{
    // A null rectangle stays a plain QRect() instead of becoming an empty one placed at the
    // widget's corner on the screen.
    return local.isNull() ? QRect() : local.translated(widget->mapToGlobal(QPoint(0, 0)));
}

} // namespace

// ---- the table

TableAccessible::TableAccessible(QTableView *view) : QAccessibleWidget(view, QAccessible::Table) {}

TableAccessible::~TableAccessible()
{
    // The children are registered with QAccessible, which would keep them after the table has
    // gone.
    forgetChildren();
}

QTableView *TableAccessible::view() const
{
    return static_cast<QTableView *>(widget());
}

void *TableAccessible::interface_cast(QAccessible::InterfaceType t)
{
    if (t == QAccessible::TableInterface)
        return static_cast<QAccessibleTableInterface *>(this);
    return QAccessibleWidget::interface_cast(t);
}

int TableAccessible::childCount() const
{
    if (!view()->model())
        return 0;
    // The extra row and column are the headers: 2 rows of 3 columns make (2 + 1) * (3 + 1) = 12
    // children. Hidden headers are counted too, so the numbering does not depend on what is shown.
    return (rowCount() + 1) * (columnCount() + 1);
}

QAccessibleInterface *TableAccessible::child(int index) const
{
    if (!view()->model() || index < 0 || index >= childCount())
        return nullptr;
    // A child is made when first asked for and then found by its number, so the same cell keeps
    // one object and one id until forgetChildren().
    if (const auto known = m_children.constFind(index); known != m_children.constEnd())
        return QAccessible::accessibleInterface(known.value());
    // Undoes indexOfCell(): with 3 columns, child 6 gives row 6 / 4 - 1 = 0 and column 6 % 4 - 1 =
    // 1. A result of -1 means the header row or the header column.
    const int row = index / stride(view()) - 1;
    const int column = index % stride(view()) - 1;
    QAccessibleInterface *made = nullptr;
    if (row < 0 && column < 0)
        made = new TableHeaderAccessible(view(), -1, Qt::Horizontal);  // the corner
    else if (row < 0)
        made = new TableHeaderAccessible(view(), column, Qt::Horizontal);
    else if (column < 0)
        made = new TableHeaderAccessible(view(), row, Qt::Vertical);
    else
        made = new TableCellAccessible(view(), view()->model()->index(row, column, view()->rootIndex()));
    // Registering hands the object over to QAccessible; the map keeps only its id, by which
    // forgetChildren() has it deleted.
    m_children.insert(index, QAccessible::registerAccessibleInterface(made));
    return made;
}

int TableAccessible::indexOfChild(const QAccessibleInterface *child) const
{
    if (!child)
        return -1;
    const QAccessible::Id id = QAccessible::uniqueId(const_cast<QAccessibleInterface *>(child));
    // The map leads from number to id, so the way back is a search through the children made so
    // far; an interface that is not among them gives -1.
    for (auto it = m_children.constBegin(); it != m_children.constEnd(); ++it)
        if (it.value() == id)
            return it.key();
    return -1;
}

QAccessibleInterface *TableAccessible::childAt(int x, int y) const
{
    const QPoint global(x, y);
    QHeaderView *top = view()->horizontalHeader();
    if (top->isVisible() && globalRect(top, top->rect()).contains(global)) {
        // The header takes the point in its own coordinates and answers with a logical section,
        // the model's own number, which holds even where columns have been moved.
        const int column = top->logicalIndexAt(top->mapFromGlobal(global));
        return column < 0 ? nullptr : columnHeader(column);
    }
    QHeaderView *side = view()->verticalHeader();
    if (side->isVisible() && globalRect(side, side->rect()).contains(global)) {
        const int row = side->logicalIndexAt(side->mapFromGlobal(global));
        return row < 0 ? nullptr : rowHeader(row);
    }
    // indexAt() expects coordinates of the viewport, which starts past the headers; those of the
    // view would be off by the headers' sizes.
    const QModelIndex index = view()->indexAt(view()->viewport()->mapFromGlobal(global));
    return index.isValid() ? child(indexOfCell(index)) : nullptr;
}

QAccessibleInterface *TableAccessible::focusChild() const
{
    // This is the view's current cell, whether or not the view has the keyboard focus.
    const QModelIndex current = view()->currentIndex();
    return current.isValid() ? child(indexOfCell(current)) : nullptr;
}

int TableAccessible::indexOfCell(const QModelIndex &index) const
{
    // An index of another model has a row and column that mean nothing here, and stride() needs a
    // model. The -1 becomes null in child(), so callers may pass it straight on.
    if (!view()->model() || !index.isValid() || index.model() != view()->model())
        return -1;
    // The added ones step over the header row and the header column: row 1, column 2 in a table of
    // 3 columns is child 2 * 4 + 2 + 1 = 11.
    return (index.row() + 1) * stride(view()) + index.column() + 1;
}

QAccessibleInterface *TableAccessible::columnHeader(int column) const
{
    // The column headers follow the corner in the first row of children, so column 2 is child 3
    // whatever the stride.
    return column >= 0 && column < columnCount() ? child(column + 1) : nullptr;
}

QAccessibleInterface *TableAccessible::rowHeader(int row) const
{
    // Without a model rowCount() is 0, so the range test also keeps stride() from being called
    // then. With 3 columns, the header of row 1 is child 2 * 4 = 8.
    return row >= 0 && row < rowCount() ? child((row + 1) * stride(view())) : nullptr;
}

QAccessibleInterface *TableAccessible::cellAt(int row, int column) const
{
    if (!view()->model())
        return nullptr;
    // The one way this Qt's bridge reaches a column's header is through the
    // first row's cell; with no rows, the header answers for it.
    if (row == 0 && rowCount() == 0)
        return columnHeader(column);
    const QModelIndex index = view()->model()->index(row, column, view()->rootIndex());
    return index.isValid() ? child(indexOfCell(index)) : nullptr;
}

int TableAccessible::rowCount() const
{
    // Counted under the root index, the part of the model that the view shows; no model counts as
    // an empty table.
    return view()->model() ? view()->model()->rowCount(view()->rootIndex()) : 0;
}

int TableAccessible::columnCount() const
{
    return view()->model() ? view()->model()->columnCount(view()->rootIndex()) : 0;
}

QString TableAccessible::columnDescription(int column) const
{
    return view()->model() ? view()->model()->headerData(column, Qt::Horizontal).toString() : QString();
}

QString TableAccessible::rowDescription(int row) const
{
    return view()->model() ? view()->model()->headerData(row, Qt::Vertical).toString() : QString();
}

int TableAccessible::selectedCellCount() const
{
    return view()->selectionModel() ? int(view()->selectionModel()->selectedIndexes().size()) : 0;
}

QList<QAccessibleInterface *> TableAccessible::selectedCells() const
{
    QList<QAccessibleInterface *> cells;
    if (!view()->selectionModel())
        return cells;
    const QModelIndexList indexes = view()->selectionModel()->selectedIndexes();
    // A selected cell that has no interface yet gets one here, so a large selection makes as many
    // objects.
    for (const QModelIndex &index : indexes)
        if (QAccessibleInterface *cell = child(indexOfCell(index)))
            cells.append(cell);
    return cells;
}

int TableAccessible::selectedColumnCount() const
{
    return int(selectedColumns().size());
}

int TableAccessible::selectedRowCount() const
{
    return int(selectedRows().size());
}

QList<int> TableAccessible::selectedColumns() const
{
    QList<int> columns;
    if (!view()->selectionModel())
        return columns;
    // A column is listed only when all its cells are selected: 3 selected cells in a column of 4
    // rows give nothing.
    const QModelIndexList indexes = view()->selectionModel()->selectedColumns();
    for (const QModelIndex &index : indexes)
        columns.append(index.column());
    return columns;
}

QList<int> TableAccessible::selectedRows() const
{
    QList<int> rows;
    if (!view()->selectionModel())
        return rows;
    // As with columns, a row counts only when it is selected from end to end.
    const QModelIndexList indexes = view()->selectionModel()->selectedRows();
    for (const QModelIndex &index : indexes)
        rows.append(index.row());
    return rows;
}

bool TableAccessible::isColumnSelected(int column) const
{
    return view()->selectionModel() && view()->selectionModel()->isColumnSelected(column, view()->rootIndex());
}

bool TableAccessible::isRowSelected(int row) const
{
    return view()->selectionModel() && view()->selectionModel()->isRowSelected(row, view()->rootIndex());
}

bool TableAccessible::selectRow(int row)
{
    return changeSelection(Qt::Vertical, row, QItemSelectionModel::Select);
}

bool TableAccessible::selectColumn(int column)
{
    return changeSelection(Qt::Horizontal, column, QItemSelectionModel::Select);
}

bool TableAccessible::unselectRow(int row)
{
    return changeSelection(Qt::Vertical, row, QItemSelectionModel::Deselect);
}

bool TableAccessible::unselectColumn(int column)
{
    return changeSelection(Qt::Horizontal, column, QItemSelectionModel::Deselect);
}

// Selection by assistive technology follows the view's rules: a view that
// selects rows selects no column (and one that selects columns no row), a
// single selection replaces the one before and cannot be emptied.
bool TableAccessible::changeSelection(Qt::Orientation orientation, int section, QItemSelectionModel::SelectionFlag change)
{
    QItemSelectionModel *selection = view()->selectionModel();
    if (!selection || !view()->model())
        return false;
    const bool row = orientation == Qt::Vertical;
    const QModelIndex index = row ? view()->model()->index(section, 0, view()->rootIndex())
                                  : view()->model()->index(0, section, view()->rootIndex());
    // The section is tested through its first cell, so a row of a table without columns is
    // refused, as is a column of a table without rows.
    if (!index.isValid() || view()->selectionMode() == QAbstractItemView::NoSelection)
        return false;
    const QAbstractItemView::SelectionBehavior along = row ? QAbstractItemView::SelectRows : QAbstractItemView::SelectColumns;
    const QAbstractItemView::SelectionBehavior across = row ? QAbstractItemView::SelectColumns : QAbstractItemView::SelectRows;
    const bool single = view()->selectionMode() == QAbstractItemView::SingleSelection;
    if (change == QItemSelectionModel::Select) {
        if (view()->selectionBehavior() == across)
            return false;
        if (single) {
            // Where the view selects single cells, a whole row or column would put several cells
            // in a single selection, so it is granted only when it holds one cell. The test comes
            // before the clearing, so that a refusal leaves the old selection as it was.
            if (view()->selectionBehavior() != along && (row ? columnCount() : rowCount()) > 1)
                return false;
            view()->clearSelection();
        }
    } else if (single && (row ? selectedRowCount() : selectedColumnCount()) == 1) {
        return false;
    }
    // The index names one cell; the Rows or Columns flag widens the change to the whole row or
    // column.
    selection->select(index, change | (row ? QItemSelectionModel::Rows : QItemSelectionModel::Columns));
    return true;
}

// A change of data leaves every cell where it was, reading its text anew;
// any other change renumbers the children, which are then made afresh.
void TableAccessible::modelChange(QAccessibleTableModelChangeEvent *event)
{
    if (event->modelChangeType() != QAccessibleTableModelChangeEvent::DataChanged)
        forgetChildren();
}

void TableAccessible::forgetChildren()
{
    // The map is emptied before the first object is deleted, so a call that comes back in the
    // meantime finds no id of a child already gone.
    const QHash<int, QAccessible::Id> children = std::exchange(m_children, {});
    for (const QAccessible::Id id : children)
        QAccessible::deleteAccessibleInterface(id);
}

// ---- a cell

TableCellAccessible::TableCellAccessible(QTableView *view, const QModelIndex &index) : m_view(view), m_index(index) {}

bool TableCellAccessible::isValid() const
{
    // The view or the cell may go before this object does; the methods that read the model rely on
    // this test.
    return m_view && m_index.isValid();
}

QWindow *TableCellAccessible::window() const
{
    return m_view ? m_view->window()->windowHandle() : nullptr;
}

TableAccessible *TableCellAccessible::tableOf() const
{
    // Null also when the view's interface is of another class, so callers test the result even
    // while the view exists.
    return m_view ? dynamic_cast<TableAccessible *>(QAccessible::queryAccessibleInterface(m_view.data())) : nullptr;
}

QAccessibleInterface *TableCellAccessible::parent() const
{
    return m_view ? QAccessible::queryAccessibleInterface(m_view.data()) : nullptr;
}

QString TableCellAccessible::text(QAccessible::Text t) const
{
    if (!isValid())
        return {};
    if (t == QAccessible::Name) {
        // A text the model gives for speaking goes before the one it shows; without it the cell is
        // read as displayed.
        const QString spoken = m_index.data(Qt::AccessibleTextRole).toString();
        return spoken.isEmpty() ? m_index.data(Qt::DisplayRole).toString() : spoken;
    }
    if (t == QAccessible::Description)
        return m_index.data(Qt::AccessibleDescriptionRole).toString();
    return {};
}

QRect TableCellAccessible::rect() const
{
    // visualRect() answers in the viewport's coordinates, so the viewport and not the view must do
    // the mapping.
    return isValid() ? globalRect(m_view->viewport(), m_view->visualRect(m_index)) : QRect();
}

QAccessible::State TableCellAccessible::state() const
{
    QAccessible::State state;
    if (!isValid()) {
        state.invalid = true;
        return state;
    }
    const QRect shown = globalRect(m_view, m_view->rect());
    // A cell scrolled away has its rectangle outside the view's, and a cell without a place has a
    // null one, which intersects nothing: both are told as invisible.
    state.invisible = !shown.intersects(rect());
    QItemSelectionModel *selection = m_view->selectionModel();
    state.selected = selection && selection->isSelected(m_index);
    state.focused = selection && selection->currentIndex() == m_index;
    const Qt::ItemFlags flags = m_index.flags();
    const QVariant check = m_index.data(Qt::CheckStateRole);
    // The flag alone does not make a check box: the model must also give a check state for the
    // cell.
    state.checkable = (flags & Qt::ItemIsUserCheckable) && check.isValid();
    state.checked = check.isValid() && check.toInt() == Qt::Checked;
    if (flags & Qt::ItemIsSelectable) {
        state.selectable = true;
        state.focusable = true;
        // In a single selection neither of these two bits is set, only the selectable one.
        state.multiSelectable = m_view->selectionMode() == QAbstractItemView::MultiSelection;
        state.extSelectable = m_view->selectionMode() == QAbstractItemView::ExtendedSelection;
    }
    state.editable = flags & Qt::ItemIsEditable;
    state.disabled = !(flags & Qt::ItemIsEnabled);
    return state;
}

void *TableCellAccessible::interface_cast(QAccessible::InterfaceType t)
{
    if (t == QAccessible::TableCellInterface)
        return static_cast<QAccessibleTableCellInterface *>(this);
    if (t == QAccessible::ActionInterface)
        return static_cast<QAccessibleActionInterface *>(this);
    return nullptr;
}

QList<QAccessibleInterface *> TableCellAccessible::columnHeaderCells() const
{
    TableAccessible *table = tableOf();
    // Without a table or a valid cell the header stays null, and the list is then empty instead of
    // holding a null pointer.
    QAccessibleInterface *header = table && isValid() ? table->columnHeader(m_index.column()) : nullptr;
    return header ? QList<QAccessibleInterface *>{header} : QList<QAccessibleInterface *>{};
}

QList<QAccessibleInterface *> TableCellAccessible::rowHeaderCells() const
{
    TableAccessible *table = tableOf();
    QAccessibleInterface *header = table && isValid() ? table->rowHeader(m_index.row()) : nullptr;
    return header ? QList<QAccessibleInterface *>{header} : QList<QAccessibleInterface *>{};
}

int TableCellAccessible::columnIndex() const
{
    return isValid() ? m_index.column() : -1;
}

int TableCellAccessible::rowIndex() const
{
    return isValid() ? m_index.row() : -1;
}

bool TableCellAccessible::isSelected() const
{
    return isValid() && m_view->selectionModel() && m_view->selectionModel()->isSelected(m_index);
}

QStringList TableCellAccessible::actionNames() const
{
    return {toggleAction()};
}

void TableCellAccessible::doAction(const QString &actionName)
{
    if (actionName != toggleAction() || !isValid())
        return;
    // Selected or unselected by the table's rules, in the next pass.
    runInNextPass(m_view.data(), [view = m_view, index = m_index] {
        // The work holds copies and not this object, which may be deleted before it runs when the
        // table's children are made afresh. The view and the index may have gone as well, so they
        // are tested again.
        if (!view || !index.isValid())
            return;
        auto *table = dynamic_cast<TableAccessible *>(QAccessible::queryAccessibleInterface(view.data()));
        if (!table)
            return;
        const bool rows = view->selectionBehavior() == QAbstractItemView::SelectRows;
        const bool columns = view->selectionBehavior() == QAbstractItemView::SelectColumns;
        // Read when the work runs, not when it was asked for, so two presses in a row select and
        // then unselect where the table's rules allow it.
        const bool selected = view->selectionModel() && view->selectionModel()->isSelected(index);
        // Going through the table applies changeSelection(): in a single selection of rows,
        // pressing the selected row changes nothing, as unselectRow() refuses it.
        if (rows)
            selected ? table->unselectRow(index.row()) : table->selectRow(index.row());
        else if (columns)
            selected ? table->unselectColumn(index.column()) : table->selectColumn(index.column());
        else if (view->selectionModel() && view->selectionMode() != QAbstractItemView::NoSelection) {
            // The selection model does not know the view's selection mode and would add this cell
            // to the one selected before, so that one is cleared first.
            if (!selected && view->selectionMode() == QAbstractItemView::SingleSelection)
                view->clearSelection();
            view->selectionModel()->select(index, selected ? QItemSelectionModel::Deselect
                                                           : QItemSelectionModel::Select);
        }
    });
}

// ---- a header

TableHeaderAccessible::TableHeaderAccessible(QTableView *view, int section, Qt::Orientation orientation)
    : m_view(view), m_section(section), m_orientation(orientation)
{
}

QHeaderView *TableHeaderAccessible::header() const
{
    if (!m_view)
        return nullptr;
    return m_orientation == Qt::Horizontal ? m_view->horizontalHeader() : m_view->verticalHeader();
}

bool TableHeaderAccessible::isValid() const
{
    if (!m_view || !m_view->model())
        return false;
    // The corner has section -1 and belongs to no row or column, so it needs only a model.
    if (m_section < 0)
        return true;  // the corner
    const int sections = m_orientation == Qt::Horizontal ? m_view->model()->columnCount(m_view->rootIndex())
                                                         : m_view->model()->rowCount(m_view->rootIndex());
    // A header is known by its number alone: when 5 columns become 3, section 4 turns invalid,
    // while section 2 stays valid and speaks for the column that now stands there.
    return m_section < sections;
}

QWindow *TableHeaderAccessible::window() const
{
    return m_view ? m_view->window()->windowHandle() : nullptr;
}

QAccessibleInterface *TableHeaderAccessible::parent() const
{
    return m_view ? QAccessible::queryAccessibleInterface(m_view.data()) : nullptr;
}

QAccessible::Role TableHeaderAccessible::role() const
{
    // The section is tested before the orientation because the corner is made with Qt::Horizontal
    // and would otherwise pass for a column's header.
    if (m_section < 0)
        return QAccessible::Pane;
    return m_orientation == Qt::Horizontal ? QAccessible::ColumnHeader : QAccessible::RowHeader;
}

QString TableHeaderAccessible::text(QAccessible::Text t) const
{
    if (!isValid() || m_section < 0)
        return {};
    QAbstractItemModel *model = m_view->model();
    if (t == QAccessible::Name) {
        // The same order as for a cell: the text for speaking first, then the header as displayed.
        const QString spoken = model->headerData(m_section, m_orientation, Qt::AccessibleTextRole).toString();
        return spoken.isEmpty() ? model->headerData(m_section, m_orientation).toString() : spoken;
    }
    if (t == QAccessible::Description)
        return model->headerData(m_section, m_orientation, Qt::AccessibleDescriptionRole).toString();
    return {};
}

QRect TableHeaderAccessible::rect() const
{
    QHeaderView *view = header();
    if (!isValid() || m_section < 0 || !view)
        return {};
    const int start = view->sectionViewportPosition(m_section);
    const int size = view->sectionSize(m_section);
    // The header knows a section's place along its length only; across, the section fills it. A
    // column at 120, 80 wide, in a header 24 high gives QRect(120, 0, 80, 24).
    const QRect local = m_orientation == Qt::Horizontal ? QRect(start, 0, size, view->height())
                                                        : QRect(0, start, view->width(), size);
    return globalRect(view->viewport(), local);
}

QAccessible::State TableHeaderAccessible::state() const
{
    QAccessible::State state;
    if (!isValid()) {
        state.invalid = true;
        return state;
    }
    if (QHeaderView *view = header()) {
        // Both states are those of the whole header widget, shared by its sections: a hidden
        // header keeps its children, marked invisible.
        state.invisible = !view->isVisible();
        state.disabled = !view->isEnabled();
    }
    return state;
}

void *TableHeaderAccessible::interface_cast(QAccessible::InterfaceType t)
{
    // The corner heads nothing, so it offers no cell interface and its section of -1 is not given
    // out as a column.
    if (t == QAccessible::TableCellInterface && m_section >= 0)
        return static_cast<QAccessibleTableCellInterface *>(this);
    return nullptr;
}

// A column's header heads its own column; a row's header heads its row.
QList<QAccessibleInterface *> TableHeaderAccessible::columnHeaderCells() const
{
    if (m_orientation != Qt::Horizontal || !isValid())
        return {};
    // The list takes pointers that are not const while this method is; the cast changes nothing in
    // the object.
    return {const_cast<TableHeaderAccessible *>(this)};
}

QList<QAccessibleInterface *> TableHeaderAccessible::rowHeaderCells() const
{
    if (m_orientation != Qt::Vertical || !isValid())
        return {};
    return {const_cast<TableHeaderAccessible *>(this)};
}

int TableHeaderAccessible::columnIndex() const
{
    // A row's header stands in no column of the model, which -1 tells; rowIndex() does the same
    // for a column's header.
    return m_orientation == Qt::Horizontal ? m_section : -1;
}

int TableHeaderAccessible::rowIndex() const
{
    return m_orientation == Qt::Vertical ? m_section : -1;
}
