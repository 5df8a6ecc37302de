// SPDX-License-Identifier: GPL-3.0-or-later
#include "boardarea.h"

#include "boardaccessible.h"

#include "board/boardpainter.h"
#include "board/tileset.h"
#include "field/minefield.h"
#include "platform/twips.h"

#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>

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
// cell, and the player sees them all in the next frame. Only the first
// request until that paint goes to the toolkit. The accessible view is told
// of every request: its announcement reads the cells when it runs, and one
// that ran before the paint must hear of later changes.
void BoardArea::scheduleRepaint()
{
    if (!m_paintPending) {
        m_paintPending = true;
        update();
    }
    boardaccessible::boardChanged(this);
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

// The toolkit asks only for the part of the board in view (and, after a
// scroll step, only for the strip that came into view): the painter draws
// the cells of that part alone.
void BoardArea::paintEvent(QPaintEvent *event)
{
    m_paintPending = false;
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
