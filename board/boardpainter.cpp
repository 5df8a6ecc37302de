// SPDX-License-Identifier: GPL-3.0-or-later
#include "boardpainter.h"

#include "board/batchedpainter.h"
#include "board/cellfigure.h"

#include <QPainter>
#include <QRect>
#include <QTransform>
#include <cmath>

namespace {

using cellfigure::Geometry;

// The definition of the picture: every cell in board order, a covered cell
// as its figure, any other as its tile.
void paintCellByCell(QPainter &painter, const MineField &field, const Geometry &g, const cellfigure::CellTiles &tiles)
{
    for (int r = g.firstRow; r < g.endRow; ++r) {
        for (int c = g.firstColumn; c < g.endColumn; ++c) {
            if (cellfigure::isCovered(field.cellCode(c, r)))
                cellfigure::drawCoveredFigure(painter, g, c, r);
            else if (const QImage *image = tiles.forCell(field, c, r))
                painter.drawImage(QPoint(g.left[c], g.top[r]), *image);
        }
    }
}

// Copied pixels and drawn lines set the same pixels only while the painter
// maps its pixels one to one onto whole device pixels.
bool mapsPixelsOneToOne(const QPainter &painter)
{
    const QTransform transform = painter.deviceTransform();
    return transform.type() <= QTransform::TxTranslate && transform.dx() == std::floor(transform.dx())
           && transform.dy() == std::floor(transform.dy());
}

// Narrows the drawn cells to those whose drawing reaches into `area`: a
// covered cell's figure lies in [L, R] x [T - 10, B] (the top of its left
// edge reaches into the row above), a tile starts at (L, T) and reaches right
// and down by its size, which may pass the cell's own corner. The bounds of
// both grow with the column and with the row, so the cells reaching into the
// area form one block of whole rows and columns.
void narrowTo(Geometry &g, const QRect &area, QSize tileReach)
{
    const auto reachRight = [&](int c) { return qMax(g.right[c], g.left[c] + tileReach.width() - 1); };
    const auto reachDown = [&](int r) { return qMax(g.bottom[r], g.top[r] + tileReach.height() - 1); };
    while (g.firstColumn < g.endColumn && reachRight(g.firstColumn) < area.left())
        ++g.firstColumn;
    while (g.endColumn > g.firstColumn && g.left[g.endColumn - 1] > area.right())
        --g.endColumn;
    while (g.firstRow < g.endRow && reachDown(g.firstRow) < area.top())
        ++g.firstRow;
    while (g.endRow > g.firstRow && g.leftTop[g.endRow - 1] > area.bottom())
        --g.endRow;
}

void paint(QPainter &painter, const MineField &field, const TileSet &tiles, double twipsPerPixel, bool mayBatch,
           const QRect *area)
{
    Geometry geometry = cellfigure::geometryOf(field, twipsPerPixel);
    if (geometry.columns == 0 || geometry.rows == 0)
        return;
    const cellfigure::CellTiles cellTiles(tiles);
    const bool batched = mayBatch && mapsPixelsOneToOne(painter) && batchedpainter::isExact(geometry);
    if (area) {
        narrowTo(geometry, *area, cellTiles.largest);
        if (geometry.firstColumn == geometry.endColumn || geometry.firstRow == geometry.endRow)
            return;
    }
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setBrush(Qt::NoBrush);
    if (area)
        painter.setClipRect(*area, Qt::IntersectClip);
    if (batched)
        batchedpainter::paint(painter, field, geometry, cellTiles);
    else
        paintCellByCell(painter, field, geometry, cellTiles);
    painter.restore();
}

} // namespace

void PaintBoardOnBackground(QPainter &painter, const MineField &field, const TileSet &tiles, double twipsPerPixel,
                            const QRect &area, const QColor &background)
{
    Geometry geometry = cellfigure::geometryOf(field, twipsPerPixel);
    if (area.isEmpty())
        return;
    if (geometry.columns > 0 && geometry.rows > 0 && mapsPixelsOneToOne(painter)
        && batchedpainter::isExact(geometry)) {
        const cellfigure::CellTiles cellTiles(tiles);
        narrowTo(geometry, area, cellTiles.largest);
        if (geometry.firstColumn < geometry.endColumn && geometry.firstRow < geometry.endRow) {
            painter.save();
            painter.setClipRect(area, Qt::IntersectClip);
            const bool drawn =
                batchedpainter::paintOnBackground(painter, field, geometry, cellTiles, area, background.rgb());
            painter.restore();
            if (drawn)
                return;
        }
    }
    painter.fillRect(area, background);
    paint(painter, field, tiles, twipsPerPixel, true, &area);
}

void PaintBoard(QPainter &painter, const MineField &field, const TileSet &tiles, double twipsPerPixel)
{
    paint(painter, field, tiles, twipsPerPixel, true, nullptr);
}

void PaintBoard(QPainter &painter, const MineField &field, const TileSet &tiles, double twipsPerPixel,
                const QRect &area)
{
    paint(painter, field, tiles, twipsPerPixel, true, &area);
}

void PaintBoardCellByCell(QPainter &painter, const MineField &field, const TileSet &tiles, double twipsPerPixel)
{
    paint(painter, field, tiles, twipsPerPixel, false, nullptr);
}

bool boardDrawsBatched(const MineField &field, double twipsPerPixel)
{
    return batchedpainter::isExact(cellfigure::geometryOf(field, twipsPerPixel));
}

QColor boardBackground()
{
    return QColor(192, 192, 192);
}
