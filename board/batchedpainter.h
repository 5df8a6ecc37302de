// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The board drawn in fewer calls than cell by cell, to the same pixels.

#include "board/cellfigure.h"

class MineField;
class QPainter;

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

} // namespace batchedpainter
