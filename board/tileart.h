// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QColor>
#include <QImage>

// The pictures of the game, drawn pixel by pixel from fixed tables: no font,
// no painter, so the result is the same on every machine.
namespace tileart {

constexpr int TileSide = 20;  // one cell of 300 twips at 96 dpi

// Number tiles 0 to 8 (nothing on 0) and the bomb tile, as shipped in Images/.
QImage numberTile(int count);
QImage bombTile();
// The program's icon, a bomb on a covered cell, `side` pixels square.
QImage icon(int side);
// The same icon as a scalable picture: the text of an SVG file.
QByteArray iconSvg();

// Plain pictures used in place of a tile whose file could not be read: a flat
// grey cell with the digit in black, or a dark disc for the bomb.
QImage standInNumber(int count);
QImage standInBomb();

// Ink colour of the digit on number tile 1 to 8.
QColor digitColor(int count);

// Draws the digit (1 to 9) from the built-in 5 x 7 glyph table, each glyph
// pixel a `scale` x `scale` square, with its top-left corner at (x, y).
void drawDigit(QImage &image, int digit, int x, int y, int scale, QColor color);

} // namespace tileart
