// SPDX-License-Identifier: GPL-3.0-or-later
#include "boardarea.h"

#include "boardaccessible.h"

#include "board/boardpainter.h"
#include "board/cellfigure.h"
#include "board/tileset.h"
#include "field/minefield.h"
#include "platform/twips.h"

#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>

#include <algorithm>

BoardArea::BoardArea(const MineField &field, const TileSet &tiles, QWidget *parent)
    : QWidget(parent), m_field(field), m_tiles(tiles)
{
    setObjectName(QStringLiteral("BoardArea"));
    // The paint sets every pixel it is asked for, the background included,
    // so the toolkit clears nothing before it.
    setAttribute(Qt::WA_OpaquePaintEvent);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, boardBackground());
    setPalette(pal);
}

const MineField &BoardArea::field() const
{
    return m_field;
}

int BoardArea::buttonCode(Qt::MouseButton button)
{
    switch (button) {
    case Qt::LeftButton: return 1;
    case Qt::RightButton: return 2;
    case Qt::MiddleButton: return 4;
    case Qt::BackButton: return 8;
    case Qt::ForwardButton: return 16;
    default: return 0;
    }
}

double BoardArea::twipsPerPixel() const
{
    return twips::perPixel(this);
}

QSize BoardArea::boardSize() const
{
    const double tpp = twipsPerPixel();
    return {twips::toPixels(double(m_field.ButtonWidth) * m_field.usedColumns(), tpp),
            twips::toPixels(double(m_field.ButtonHeight) * m_field.usedRows(), tpp)};
}

void BoardArea::fitToBoard()
{
    resize(boardSize());
}

QSize BoardArea::sizeHint() const
{
    return boardSize();
}

// Redraws are scheduled, not drawn at once: a whole opening asks for one per
// cell, and the player sees them all in the next frame. The first request
// until then queues the work of finding what changed, which runs once
// control is back in the event loop; only the part of the board that holds
// the changed cells goes to the toolkit, so a click that opens one cell
// repaints that cell. The accessible view is told of every request: its
// announcement reads the cells when it runs, and one that ran before the
// paint must hear of later changes.
void BoardArea::scheduleRepaint()
{
    if (!m_settlePending) {
        m_settlePending = true;
        QMetaObject::invokeMethod(this, &BoardArea::settleRepaint, Qt::QueuedConnection);
    }
    boardaccessible::boardChanged(this);
}

void BoardArea::scheduleWholeRepaint()
{
    m_wholePending = true;
    scheduleRepaint();
}

void BoardArea::settleRepaint()
{
    m_settlePending = false;
    const int columns = m_field.usedColumns();
    const int rows = m_field.usedRows();
    bool whole = m_wholePending || columns != m_shownColumns || rows != m_shownRows;
    m_wholePending = false;
    m_shownColumns = columns;
    m_shownRows = rows;
    m_shownLooks.resize(std::size_t(columns) * std::size_t(rows), Integer(-1));
    // The changed cells' block: the columns and rows between the first and
    // the last changed ones.
    int firstColumn = columns, lastColumn = -1, firstRow = rows, lastRow = -1;
    for (int c = 0; c < columns; ++c) {
        for (int r = 0; r < rows; ++r) {
            const Integer code = m_field.cellCode(c, r);
            const Integer look = cellfigure::isCovered(code) ? Integer(MineField::CellSafe) : code;
            Integer &shown = m_shownLooks[std::size_t(c) * std::size_t(rows) + std::size_t(r)];
            if (shown == look)
                continue;
            shown = look;
            firstColumn = std::min(firstColumn, c);
            lastColumn = std::max(lastColumn, c);
            firstRow = std::min(firstRow, r);
            lastRow = std::max(lastRow, r);
        }
    }
    if (whole) {
        update();
        return;
    }
    if (lastColumn < 0)
        return;
    // Where the block's drawing reaches: each cell's figure and tile, which
    // may reach into the row above and past the cell's corner; the bounds
    // grow with the column and the row.
    try {
        const cellfigure::Geometry g = cellfigure::geometryOf(m_field, twipsPerPixel());
        const QSize reach = cellfigure::CellTiles(m_tiles).largest;
        const int top = std::min({g.top[firstRow], g.bottom[firstRow], g.leftDark[firstRow], g.leftTop[firstRow]});
        const int bottom = std::max({g.top[lastRow], g.bottom[lastRow], g.leftDark[lastRow], g.leftTop[lastRow],
                                     g.top[lastRow] + reach.height() - 1});
        const int left = std::min(g.left[firstColumn], g.right[firstColumn]);
        const int right = std::max({g.left[lastColumn], g.right[lastColumn], g.left[lastColumn] + reach.width() - 1});
        update(QRect(QPoint(left, top), QPoint(right, bottom)));
    } catch (const IntegerOverflow &) {
        update();  // a board whose corners leave the range draws nothing anyway
    }
}

void BoardArea::showTile(const QString &name, Single x, Single y)
{
    m_overlay = {true, false, name, x, y};
    update(overlayRect());
}

void BoardArea::hideTile()
{
    m_overlay.shown = false;
}

QRect BoardArea::overlayRect() const
{
    const double tpp = twipsPerPixel();
    return {QPoint(twips::toPixels(m_overlay.x, tpp), twips::toPixels(m_overlay.y, tpp)),
            m_tiles.GetTile(m_overlay.name).size()};
}

QString BoardArea::tileShownOver(int column, int row) const
{
    if (!m_overlay.onScreen || m_overlay.x != Single(column) * m_field.ButtonWidth
        || m_overlay.y != Single(row) * m_field.ButtonHeight)
        return {};
    return m_overlay.name;
}

QRect BoardArea::cellRect(int column, int row) const
{
    const double tpp = twipsPerPixel();
    const int left = twips::toPixels(double(m_field.ButtonWidth) * column, tpp);
    const int top = twips::toPixels(double(m_field.ButtonHeight) * row, tpp);
    const int right = twips::toPixels(double(m_field.ButtonWidth) * (column + 1), tpp);
    const int bottom = twips::toPixels(double(m_field.ButtonHeight) * (row + 1), tpp);
    return QRect(left, top, right - left, bottom - top);
}

// The view is the parent widget (the scrolling view's viewport): what of the
// board lies within it shows, and a release there reaches the board.
QRect BoardArea::shownRect() const
{
    if (!isVisible())
        return {};
    const QWidget *view = parentWidget();
    if (!view)
        return rect();
    return rect() & QRect(-pos(), view->size());
}

void BoardArea::releaseAtCentre(Integer button, int column, int row)
{
    // The centre in whole twips, as a release at the cell's middle pixel
    // would land in the same cell.
    const Single x = Single(column) * m_field.ButtonWidth + m_field.ButtonWidth / 2;
    const Single y = Single(row) * m_field.ButtonHeight + m_field.ButtonHeight / 2;
    emit released(button, 0, x, y);
}

void BoardArea::bringIntoView(int column, int row)
{
    emit inViewWanted(cellRect(column, row));
}

// Scrolling moves the board inside its view: what assistive technology
// holds of the cells' places and states is told to follow.
void BoardArea::moveEvent(QMoveEvent *event)
{
    QWidget::moveEvent(event);
    boardaccessible::viewChanged(this);
}

// The toolkit asks only for the part of the board in view (and, after a
// scroll step, only for the strip that came into view): the painter draws
// the cells of that part alone.
void BoardArea::paintEvent(QPaintEvent *event)
{
    QPainter painter(this);
    const double tpp = twipsPerPixel();
    PaintBoardOnBackground(painter, m_field, m_tiles, tpp, event->rect(), boardBackground());
    // What a screen reader reads of the cell follows what the screen shows.
    if (m_overlay.shown) {
        m_tiles.PaintTile(painter, m_overlay.name, m_overlay.x, m_overlay.y, tpp);
        if (!m_overlay.onScreen) {
            m_overlay.onScreen = true;
            boardaccessible::boardChanged(this);
        }
    } else if (m_overlay.onScreen) {
        // Once the board is drawn over the tile a losing click left, its
        // cell reads as its state again.
        const QRect tile = overlayRect();
        if (tile.isEmpty() || event->region().intersects(tile)) {
            m_overlay.onScreen = false;
            boardaccessible::boardChanged(this);
        }
    }
}

// After a press on the board the release comes here wherever the pointer is
// let go. Over a scroll bar, the status line or past the edge of the view,
// the point may still lie on the board, on a part scrolled out of sight:
// the player sees no cell there, and it is no release on the board. A point
// off the board goes to the rules as it is; a board that shows whole has
// only these, and its releases all reach the rules as before.
bool BoardArea::isHiddenPoint(QPointF at) const
{
    const QWidget *view = parentWidget();
    if (!view)
        return false;
    const bool onBoard = at.x() >= 0 && at.y() >= 0 && at.x() < width() && at.y() < height();
    const QPointF inView = at + QPointF(pos());
    const bool shown = inView.x() >= 0 && inView.y() >= 0 && inView.x() < view->width() && inView.y() < view->height();
    return onBoard && !shown;
}

void BoardArea::mouseReleaseEvent(QMouseEvent *event)
{
    if (isHiddenPoint(event->position()))
        return;
    const double tpp = twipsPerPixel();
    const Single x = static_cast<Single>(event->position().x() * tpp);
    const Single y = static_cast<Single>(event->position().y() * tpp);
    emit released(static_cast<Integer>(buttonCode(event->button())),
                  static_cast<Integer>(event->modifiers() & Qt::ShiftModifier ? 1 : 0), x, y);
}
