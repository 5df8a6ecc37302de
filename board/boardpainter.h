// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QColor>

class MineField;
class QPainter;
class QRect;
class TileSet;

// Draws every cell of the board in use, row after row, each row from left to
// right, later cells on top of earlier ones: a covered cell (bomb or not) as a
// raised square of five lines, an opened cell as the number tile of its
// neighbour count, a marked bomb as the bomb tile. Nothing outside the board is
// drawn and nothing is cleared first.
//
// Coordinates are worked out in twips with 16-bit checked arithmetic
// (IntegerOverflow, before anything is drawn, if a cell corner leaves the
// range) and mapped to pixels with `twipsPerPixel`. Lines are 1 pixel wide,
// solid, not antialiased, both end pixels set.
void PaintBoard(QPainter &painter, const MineField &field, const TileSet &tiles, double twipsPerPixel);

// The same picture inside `area` (in the painter's pixels), and nothing
// outside it: only the cells whose drawing reaches into the area are drawn,
// so a paint of the visible part of a large board costs what that part
// holds.
void PaintBoard(QPainter &painter, const MineField &field, const TileSet &tiles, double twipsPerPixel,
                const QRect &area);

// Sets every pixel of `area`: the picture that PaintBoard draws there on a
// target filled with `background` first. A widget that paints its own
// background draws with this: where the cells allow, each band of lines goes
// down as one copy of opaque pixels, with nothing of the target blended in.
void PaintBoardOnBackground(QPainter &painter, const MineField &field, const TileSet &tiles, double twipsPerPixel,
                            const QRect &area, const QColor &background);

// The same picture, drawn strictly cell after cell. PaintBoard takes a faster
// road whenever that gives exactly this picture.
void PaintBoardCellByCell(QPainter &painter, const MineField &field, const TileSet &tiles, double twipsPerPixel);

// True when PaintBoard draws this board at this resolution in batches (each
// run of covered cells in a row copied at once) rather than cell by cell, on
// a painter without scaling. That depends on how the cell edges round to
// pixels, not on the tiles. A scaled painter (a high-dpi device) always gets
// the cell-by-cell drawing.
bool boardDrawsBatched(const MineField &field, double twipsPerPixel);

// The colour behind the board: the grey of an inactive window's border in the
// classic desktop scheme, RGB (192, 192, 192). Fixed rather than taken from the
// style's palette, whose light greys would swallow the white edges of the
// covered cells.
QColor boardBackground();
