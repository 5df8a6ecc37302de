// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The board drawn in fewer calls than cell by cell, to the same pixels.

#include "board/cellfigure.h"

#include <QColor>

class MineField;
class QPainter;
class QRect;

namespace batchedpainter {

// True when the batched drawing gives exactly the cell-by-cell picture for
// this geometry, on a painter that maps pixels one to one.
bool isExact(const cellfigure::Geometry &geometry);

// Draws the board as PaintBoardCellByCell does, cells in the same order, but
// grouped: a whole row put together and drawn in one call where the tiles
// stay inside their columns, else each run of covered cells of a row as one
// copy between the tiles.
void paint(QPainter &painter, const MineField &field, const cellfigure::Geometry &geometry,
           const cellfigure::CellTiles &tiles);

// Sets every pixel of `area`: the cells' pixels as `paint` draws them, the
// colour `background` wherever they leave the area, each band of lines put
// together opaque and drawn in one copy. False, with nothing drawn, where the
// cells' shapes do not allow it (tiles wider than a column or higher than a
// row, figures reaching past the rows next to theirs).
bool paintOnBackground(QPainter &painter, const MineField &field, const cellfigure::Geometry &geometry,
                       const cellfigure::CellTiles &tiles, const QRect &area, QRgb background);

} // namespace batchedpainter
