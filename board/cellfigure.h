// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// What the two board painters share: where the pieces of each cell fall in
// pixels, the figure of a covered cell, and the tile of an opened or marked
// one. PaintBoardCellByCell draws with these cell after cell; the batched
// painter (batchedpainter.h) draws the same pieces grouped.

#include "board/tileset.h"
#include "field/minefield.h"

#include <QImage>
#include <array>

class QPainter;

namespace cellfigure {

constexpr int Grid = MineField::GridSize;

// Pixel positions of the covered-cell figure, per column and per row. The
// figure of cell (c, r), in twips, with L = w*c, T = h*r, R = w*(c+1) - 10,
// B = h*(r+1) - 10, is the path (L,T) -> (R,T) white, -> (R,B) -> (L,B)
// -> (L,B-20) black, -> (L,T-10) white. Each coordinate depends on the column
// alone or on the row alone, so both are worked out once per paint.
struct Geometry
{
    int columns = 0;
    int rows = 0;
    // The cells drawn: columns [firstColumn, endColumn) and rows [firstRow,
    // endRow); the whole board unless a paint is limited to part of it.
    int firstColumn = 0;
    int endColumn = 0;
    int firstRow = 0;
    int endRow = 0;
    std::array<int, Grid> left{};       // L
    std::array<int, Grid> right{};      // R
    std::array<int, Grid> top{};        // T
    std::array<int, Grid> bottom{};     // B
    std::array<int, Grid> leftDark{};   // B - 20: where the black part of the left edge ends
    std::array<int, Grid> leftTop{};    // T - 10: where the white part of the left edge ends
};

// The geometry of the board in use at this resolution, in 16-bit checked
// arithmetic: IntegerOverflow when a cell corner leaves the range.
Geometry geometryOf(const MineField &field, double twipsPerPixel);

// A covered cell (bomb or not), drawn as the raised figure rather than a tile.
inline bool isCovered(Integer code)
{
    return code == MineField::CellBomb || code == MineField::CellSafe;
}

// Draws the covered-cell figure of column `c` and row `r` of `g`, moved by
// (dx, dy) pixels: five 1-pixel lines, later ones over earlier ones. The
// painter must not antialias; the pen is set here.
void drawCoveredFigure(QPainter &painter, const Geometry &g, int c, int r, int dx = 0, int dy = 0);

// The ten tiles, looked up once per paint.
struct CellTiles
{
    std::array<const QImage *, TileSet::TileCount> image{};
    // The largest width and the largest height among the tiles: how far a
    // tile may reach right and down from its cell's corner.
    QSize largest;

    explicit CellTiles(const TileSet &set);

    // The picture for a cell's code: the count of an opened cell, the bomb of
    // a marked one; null for a covered cell, and where a tile is empty.
    const QImage *forCell(const MineField &field, int c, int r) const
    {
        const QImage *picture = nullptr;
        switch (field.cellCode(c, r)) {
        case MineField::CellOpen:
            picture = image[static_cast<std::size_t>(
                field.bombsAround(static_cast<Integer>(c), static_cast<Integer>(r)))];
            break;
        case MineField::CellFlagged:
            picture = image[TileSet::BombTile];
            break;
        default:
            return nullptr;
        }
        return picture->isNull() ? nullptr : picture;
    }
};

} // namespace cellfigure
