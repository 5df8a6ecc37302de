// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QAccessibleWidget>
#include <QHash>
#include <QPointer>

class BoardArea;
class MineField;

// What assistive technology sees of the board: a table named "Aire de jeu" of
// AreaWidth columns and AreaHeight rows, one cell per cell of the board, each
// named by its state as the player sees it ("couverte", "ouverte, 3 bombes
// autour", "bombe marquée"...). A covered cell never tells what it holds.
//
// Everything is read from the mine field when asked (and, for the tile that a
// losing click leaves on the board, from the board widget): the table stores
// no state of the board. Cells are made when first asked for and kept, so that
// a screen reader that holds one keeps the same object; the widgets shown
// over the board (the status line) follow the cells as further children.
//
// A cell's actions are the left and the right release at its centre
// ("Ouvrir", "Marquer"), told by the board widget as a mouse release is, and
// the scroll that shows it whole (the focus request); each runs in the next
// pass of the event loop. A cell in view reports the part of it that the
// view shows; a scroll tells the cells a reader holds that came into view or
// left it, and a change of size the rows and columns that went or came.
class BoardAccessible : public QAccessibleWidget, public QAccessibleTableInterface
{
public:
    static const QString Name;
    // The names of a cell's actions.
    static const QString OpenAction;
    static const QString MarkAction;

    explicit BoardAccessible(BoardArea *area);
    ~BoardAccessible() override;

    // The name of a cell in the state it shows now.
    static QString cellName(const MineField &field, int column, int row);
    // The same, or the tile that a losing click left over the cell, while
    // the board shows it: "bombe", or the count it shows.
    static QString cellName(const BoardArea &area, int column, int row);

    void *interface_cast(QAccessible::InterfaceType t) override;
    QString text(QAccessible::Text t) const override;
    QAccessible::Role role() const override;
    int childCount() const override;
    QAccessibleInterface *child(int index) const override;
    int indexOfChild(const QAccessibleInterface *child) const override;
    QAccessibleInterface *childAt(int x, int y) const override;

    QAccessibleInterface *caption() const override { return nullptr; }
    QAccessibleInterface *summary() const override { return nullptr; }
    QAccessibleInterface *cellAt(int row, int column) const override;
    int selectedCellCount() const override { return 0; }
    QList<QAccessibleInterface *> selectedCells() const override { return {}; }
    QString columnDescription(int column) const override;
    QString rowDescription(int row) const override;
    int selectedColumnCount() const override { return 0; }
    int selectedRowCount() const override { return 0; }
    int columnCount() const override;
    int rowCount() const override;
    QList<int> selectedColumns() const override { return {}; }
    QList<int> selectedRows() const override { return {}; }
    bool isColumnSelected(int) const override { return false; }
    bool isRowSelected(int) const override { return false; }
    bool selectRow(int) override { return false; }
    bool selectColumn(int) override { return false; }
    bool unselectRow(int) override { return false; }
    bool unselectColumn(int) override { return false; }
    void modelChange(QAccessibleTableModelChangeEvent *event) override;

    // After the game has changed the board or the view has moved: cells
    // that a screen reader has seen and whose state changed announce their
    // new name, a change of size announces a new table, and a move of the
    // view the cells that came into it or left it. However often it is asked, it runs once,
    // when control is back in the event loop.
    void scheduleAnnouncement();

    BoardArea *area() const;
    const MineField &field() const;
    // The cell's place in the board widget's pixels, and on the screen: the
    // part of it that the view shows, or its whole place when out of view.
    QRect cellRect(int column, int row) const;
    QRect cellScreenRect(int column, int row) const;
    // Whether the cell (column, row) is one of the table's.
    bool holdsCell(int column, int row) const;
    // Whether the view shows any of the cell.
    bool isCellShown(int column, int row) const;

private:
    int cellCount() const { return rowCount() * columnCount(); }
    // The cell under a point of the board widget, or false outside the cells.
    bool cellAtPoint(QPoint local, int *column, int *row) const;
    void forgetCells();
    void announceChanges();
    void announceNewSize();
    void announceView();

    struct Known
    {
        QAccessible::Id id;
        QString name;  // the name last announced
    };
    mutable QHash<int, Known> m_cells;  // by row * 100 + column
    int m_columns;
    int m_rows;
    QRect m_shown;  // the part of the board in view, as last announced
    bool m_announcePending = false;
    bool m_retiring = false;  // the cells of the board that was are being told gone
};

namespace boardaccessible {
// Tells the board's accessible view, if assistive technology uses it, that
// the game changed the board; the announcement follows once control is back
// in the event loop, however many changes came before.
void boardChanged(BoardArea *area);
// The same after the view moved over the board or changed its size: the
// cells' places and showing states follow, in the same announcement.
void viewChanged(BoardArea *area);
} // namespace boardaccessible
