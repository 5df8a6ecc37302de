// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QScrollArea>
#include <QSize>
#include <QWidget>

class BoardArea;
class StatusLabel;

// The window's client area under the menu bar: the board in a scrolling view
// from the top-left corner, and the status line under the part of the board
// in view, as wide as the pane. A board that fits shows whole, without scroll
// bars; one that does not scrolls, with a scroll bar only across the side
// that does not fit, the mouse wheel going down and Shift + wheel across.
// Whatever the pane's size, the status line stays in view.
class BoardPane : public QWidget
{
    Q_OBJECT
public:
    BoardPane(BoardArea *board, StatusLabel *status, QWidget *parent = nullptr);

    QScrollArea *view() const { return m_view; }

    // The gap between the board and the status line, the status line's
    // height and the size of one cell (a scroll step), in pixels.
    void setMetrics(int gap, int statusHeight, QSize cell);

    // How the pane lays out at a given size.
    struct Layout
    {
        bool across = false;  // the board scrolls across: a horizontal scroll bar
        bool down = false;    // the board scrolls down: a vertical scroll bar
        QSize viewport;       // the part of the board in view
        QRect view;           // the scrolling view, scroll bars included
        QRect status;         // the status line
    };
    Layout layoutFor(QSize paneSize) const;
    // The smallest pane, no larger than `room`, that shows as much of the
    // board as fits in `room`, and the status line.
    QSize sizeFor(QSize room) const;
    // The height of the smallest pane of that width that shows one row of
    // the board (or the whole board, when it is lower) and the status line.
    int minimumHeightFor(int width) const;

    // Scrolls the view the least that shows the rectangle of the board (in
    // the board widget's pixels) whole, or its top-left part when it is
    // larger than the view.
    void bringIntoView(QRect rect);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void layOut();
    int scrollBarSpacing() const;
    int scrollBarWidth() const;   // of the vertical bar, with its spacing
    int scrollBarHeight() const;  // of the horizontal bar, with its spacing

    BoardArea *m_board;
    StatusLabel *m_status;
    QScrollArea *m_view;
    int m_gap = 0;
    int m_statusHeight = 0;
    int m_rowHeight = 0;
};
