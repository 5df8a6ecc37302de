// SPDX-License-Identifier: GPL-3.0-or-later
#include "cellfigure.h"

#include "platform/twips.h"
#include "platform/types.h"

#include <QPainter>
#include <QPen>

namespace cellfigure {

namespace {

// Works out the pixel edges of the board's columns and rows, and draws a covered cell from them.
// Corners are computed in twips with checked 16-bit arithmetic and only then converted to pixels,
// so an overflow surfaces before any drawing. The drawing step merely looks the edges up by column
// and row.
int toPixels(Integer value, double twipsPerPixel)
{
    return twips::toPixels(static_cast<Single>(value), twipsPerPixel);
}

QPen linePen(Qt::GlobalColor color)
{
    return QPen(QColor(color), 1, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin);
}

} // namespace

Geometry geometryOf(const MineField &field, double twipsPerPixel)
{
    Geometry g;
    g.columns = field.usedColumns();
    g.rows = field.usedRows();
    const Integer w = field.ButtonWidth;
    const Integer h = field.ButtonHeight;
    for (int c = 0; c < g.columns; ++c) {
        const Integer column = static_cast<Integer>(c);
        g.left[c] = toPixels(int16::mul(w, column), twipsPerPixel);
        // The product is checked before 10 is taken off, so w * (c + 1) itself must fit 16 bits.
        // With w = 300 and c = 2 the edges are 600 and 890 twips.
        g.right[c] = toPixels(int16::sub(int16::mul(w, int16::add(column, 1)), 10), twipsPerPixel);
    }
    for (int r = 0; r < g.rows; ++r) {
        const Integer row = static_cast<Integer>(r);
        const Integer t = int16::mul(h, row);
        const Integer b = int16::sub(int16::mul(h, int16::add(row, 1)), 10);
        g.top[r] = toPixels(t, twipsPerPixel);
        g.bottom[r] = toPixels(b, twipsPerPixel);
        g.leftDark[r] = toPixels(int16::sub(b, 20), twipsPerPixel);
        // For row 0 this is -10 twips, above the board's top edge.
        g.leftTop[r] = toPixels(int16::sub(t, 10), twipsPerPixel);
    }
    g.endColumn = g.columns;
    g.endRow = g.rows;
    return g;
}

void drawCoveredFigure(QPainter &painter, const Geometry &g, int c, int r, int dx, int dy)
{
    const int l = g.left[c] + dx, rt = g.right[c] + dx;
    const int t = g.top[r] + dy, b = g.bottom[r] + dy, b20 = g.leftDark[r] + dy, t10 = g.leftTop[r] + dy;
    static const QPen white = linePen(Qt::white);
    static const QPen black = linePen(Qt::black);
    painter.setPen(white);
    // Line order decides the shared corners: the top right pixel ends black, and the one at b20
    // ends white.
    painter.drawLine(l, t, rt, t);
    painter.setPen(black);
    painter.drawLine(rt, t, rt, b);
    painter.drawLine(rt, b, l, b);
    painter.drawLine(l, b, l, b20);
    painter.setPen(white);
    painter.drawLine(l, b20, l, t10);
}

CellTiles::CellTiles(const TileSet &set) : largest(0, 0)
{
    for (int i = 0; i < TileSet::TileCount; ++i) {
        // Only the address is kept, so the tile set must outlive this object.
        image[static_cast<std::size_t>(i)] = &set.tileAt(i);
        // Width and height grow separately: tiles of 20 x 10 and 8 x 30 give 20 x 30.
        largest = largest.expandedTo(set.tileAt(i).size());
    }
}

} // namespace cellfigure
