// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "leafaccessible.h"

#include <QAccessibleWidget>
#include <QHash>
#include <QItemSelectionModel>
#include <QPersistentModelIndex>
#include <QPointer>

class QHeaderView;
class QTableView;

// What assistive technology sees of a table view (the score viewer's grid):
// a table of cells under a row of column headers, as the toolkit's own table
// shows it, numbered as the view numbers them in its focus and selection
// announcements (the header row first, the row headers' column first, a
// corner before both). Beyond the toolkit's own, a column's header is
// reachable while the table has no rows: the screen-reader bridge of this Qt
// asks for a column's header through the cell of the first row, so an empty
// table answers that request with the header itself. The cells and headers
// are kept while the model stands and forgotten when it changes.
class TableAccessible : public QAccessibleWidget, public QAccessibleTableInterface
{
public:
    explicit TableAccessible(QTableView *view);
    ~TableAccessible() override;

    QAccessible::Role role() const override { return QAccessible::Table; }
    QAccessibleInterface *child(int index) const override;
    int childCount() const override;
    int indexOfChild(const QAccessibleInterface *child) const override;
    QAccessibleInterface *childAt(int x, int y) const override;
    // The current cell.
    QAccessibleInterface *focusChild() const override;
    void *interface_cast(QAccessible::InterfaceType t) override;

    // QAccessibleTableInterface
    QAccessibleInterface *caption() const override { return nullptr; }
    QAccessibleInterface *summary() const override { return nullptr; }
    QAccessibleInterface *cellAt(int row, int column) const override;
    int selectedCellCount() const override;
    QList<QAccessibleInterface *> selectedCells() const override;
    QString columnDescription(int column) const override;
    QString rowDescription(int row) const override;
    int selectedColumnCount() const override;
    int selectedRowCount() const override;
    int columnCount() const override;
    int rowCount() const override;
    QList<int> selectedColumns() const override;
    QList<int> selectedRows() const override;
    bool isColumnSelected(int column) const override;
    bool isRowSelected(int row) const override;
    bool selectRow(int row) override;
    bool selectColumn(int column) override;
    bool unselectRow(int row) override;
    bool unselectColumn(int column) override;
    void modelChange(QAccessibleTableModelChangeEvent *event) override;

    QTableView *view() const;
    // The number of a cell among the children, -1 for an invalid index.
    int indexOfCell(const QModelIndex &index) const;
    // The header of a column, or of a row.
    QAccessibleInterface *columnHeader(int column) const;
    QAccessibleInterface *rowHeader(int row) const;

private:
    // Selects (Select) or unselects (Deselect) a row (Qt::Vertical) or a
    // column (Qt::Horizontal), as the view's selection mode allows.
    bool changeSelection(Qt::Orientation orientation, int section, QItemSelectionModel::SelectionFlag change);
    void forgetChildren();

    mutable QHash<int, QAccessible::Id> m_children;
};

// A cell of the table: its text, place and states, and one action, "Toggle",
// that selects or unselects it in the next pass of the event loop.
class TableCellAccessible : public LeafAccessible,
                            public QAccessibleTableCellInterface,
                            public QAccessibleActionInterface
{
public:
    TableCellAccessible(QTableView *view, const QModelIndex &index);

    bool isValid() const override;
    QObject *object() const override { return nullptr; }
    QWindow *window() const override;
    QAccessibleInterface *parent() const override;
    QString text(QAccessible::Text t) const override;
    QRect rect() const override;
    QAccessible::Role role() const override { return QAccessible::Cell; }
    QAccessible::State state() const override;
    void *interface_cast(QAccessible::InterfaceType t) override;

    // QAccessibleTableCellInterface
    int columnExtent() const override { return 1; }
    QList<QAccessibleInterface *> columnHeaderCells() const override;
    int columnIndex() const override;
    int rowExtent() const override { return 1; }
    QList<QAccessibleInterface *> rowHeaderCells() const override;
    int rowIndex() const override;
    bool isSelected() const override;
    QAccessibleInterface *table() const override { return parent(); }

    // QAccessibleActionInterface
    QStringList actionNames() const override;
    void doAction(const QString &actionName) override;
    QStringList keyBindingsForAction(const QString &) const override { return {}; }

private:
    TableAccessible *tableOf() const;

    QPointer<QTableView> m_view;
    QPersistentModelIndex m_index;
};

// A column's or a row's header. It is also a cell of the header row (row -1)
// heading its own column, which is what lets the first row's cell of an
// empty table stand for it.
class TableHeaderAccessible : public LeafAccessible, public QAccessibleTableCellInterface
{
public:
    TableHeaderAccessible(QTableView *view, int section, Qt::Orientation orientation);

    bool isValid() const override;
    QObject *object() const override { return nullptr; }
    QWindow *window() const override;
    QAccessibleInterface *parent() const override;
    QString text(QAccessible::Text t) const override;
    QRect rect() const override;
    QAccessible::Role role() const override;
    QAccessible::State state() const override;
    void *interface_cast(QAccessible::InterfaceType t) override;

    // QAccessibleTableCellInterface
    int columnExtent() const override { return 1; }
    QList<QAccessibleInterface *> columnHeaderCells() const override;
    int columnIndex() const override;
    int rowExtent() const override { return 1; }
    QList<QAccessibleInterface *> rowHeaderCells() const override;
    int rowIndex() const override;
    bool isSelected() const override { return false; }
    QAccessibleInterface *table() const override { return parent(); }

private:
    QHeaderView *header() const;

    QPointer<QTableView> m_view;
    int m_section;
    Qt::Orientation m_orientation;
};
