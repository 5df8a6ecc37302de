// SPDX-License-Identifier: GPL-3.0-or-later
#include "batchedpainter.h"

#include <QPainter>
#include <QRect>
#include <algorithm>
#include <array>
#include <climits>
#include <cstring>
#include <deque>
#include <vector>

// Why the picture is exact. The cells are drawn in the cell-by-cell order,
// row after row, each row from left to right, but grouped: the pixels that a
// group of cells sets are first put together on a transparent image, then
// copied over the target in one call. The copy sets exactly the pixels the
// group's cells set, to the same opaque colours, and leaves every other pixel
// as it was. The figures of covered cells come from a strip on which the
// figures of every column were drawn once, with the very lines of the
// cell-by-cell drawing; tiles are opaque pictures copied as they are.
//
// The figure of cell (c, r) lies in columns [L, R] of its cell. When each
// column's span ends before the next one's begins (L < R < next L), the part
// of the strip from a run's first L to its last R holds the figures of the
// run's cells and nothing else, and figures of one row never share a pixel,
// so the order among them does not matter. Rows may overlap (the left edge
// reaches 10 twips into the row above, and tiles of any size reach right and
// down): every row is drawn after the one above, as cell by cell.
//
// Two groupings, depending on the tiles:
// - When the tiles are opaque and no wider than any column, a tile stays
//   inside its own column span and no two cells of a row share a pixel: the
//   whole row is put together (each cell's figure or tile copied into place)
//   and drawn in one call.
// - Otherwise each run of covered cells of a row is one copy from the strip,
//   and each tile is drawn on its own, in its place in the order.

namespace batchedpainter {

using cellfigure::Geometry;

namespace {

// The figures of one row shape drawn side by side for every column of the
// board: the picture a whole covered row leaves, from column 0's L.
struct Strip
{
    int fromTop = 0;  // where the strip starts, against the row's T
    int bottomLength = 0, darkFromTop = 0, leftTopFromTop = 0;  // the row shape
    QImage image;

    bool fits(const Geometry &g, int r) const
    {
        return bottomLength == g.bottom[r] - g.top[r] && darkFromTop == g.leftDark[r] - g.top[r]
               && leftTopFromTop == g.leftTop[r] - g.top[r];
    }
};

Strip makeStrip(const Geometry &g, int r)
{
    Strip strip;
    const int t = g.top[r];
    strip.bottomLength = g.bottom[r] - t;
    strip.darkFromTop = g.leftDark[r] - t;
    strip.leftTopFromTop = g.leftTop[r] - t;
    const int high = std::min({t, g.bottom[r], g.leftDark[r], g.leftTop[r]});
    const int low = std::max({t, g.bottom[r], g.leftDark[r], g.leftTop[r]});
    strip.fromTop = high - t;
    const int x0 = g.left[0];
    const int width = g.right[g.columns - 1] - x0 + 1;
    strip.image = QImage(width, low - high + 1, QImage::Format_ARGB32_Premultiplied);
    strip.image.fill(Qt::transparent);
    QPainter painter(&strip.image);
    painter.setRenderHint(QPainter::Antialiasing, false);
    for (int c = 0; c < g.columns; ++c)
        cellfigure::drawCoveredFigure(painter, g, c, r, -x0, -high);
    return strip;
}

// The strips of the row shapes met so far (a few at most), kept from one
// paint to the next while the columns keep their places: a paint of a few
// rows, as after a scroll step, then costs no drawing of figures at all.
class Strips
{
public:
    const Strip &forRow(const Geometry &g, int r)
    {
        if (!sameColumns(g)) {
            m_strips.clear();
            m_columns = g.columns;
            std::copy_n(g.left.begin(), g.columns, m_left.begin());
            std::copy_n(g.right.begin(), g.columns, m_right.begin());
        }
        for (const Strip &strip : m_strips)
            if (strip.fits(g, r))
                return strip;
        m_strips.push_back(makeStrip(g, r));
        return m_strips.back();
    }

    // Where the strips start: column 0's L.
    int left() const { return m_left[0]; }

private:
    bool sameColumns(const Geometry &g) const
    {
        return m_columns == g.columns && std::equal(g.left.begin(), g.left.begin() + g.columns, m_left.begin())
               && std::equal(g.right.begin(), g.right.begin() + g.columns, m_right.begin());
    }

    int m_columns = -1;
    std::array<int, cellfigure::Grid> m_left{};
    std::array<int, cellfigure::Grid> m_right{};
    std::deque<Strip> m_strips;  // a deque: the strips handed out stay where they are
};

// One set of strips per thread that paints.
Strips &keptStrips()
{
    thread_local Strips kept;
    return kept;
}

// An image whose pixels the painter never shares: a view on our own buffer.
// (Writing through QImage::bits() into an image the painter still holds a
// reference to would copy it whole.) The buffer is kept from one paint to
// the next, so that a paint allocates nothing; each row clears what it uses.
struct Canvas
{
    Canvas(int width, int height) : width(width), height(height), pixels(buffer())
    {
        const std::size_t size = std::size_t(width) * std::size_t(height);
        if (pixels.size() < size)
            pixels.resize(size);
    }

    quint32 *line(int y) { return pixels.data() + std::size_t(y) * std::size_t(width); }
    void clear() { std::fill_n(pixels.begin(), std::size_t(width) * std::size_t(height), 0u); }
    QImage view() const
    {
        return QImage(reinterpret_cast<const uchar *>(pixels.data()), width, height, qsizetype(width) * 4,
                      QImage::Format_ARGB32_Premultiplied);
    }

    int width, height;
    std::vector<quint32> &pixels;

private:
    static std::vector<quint32> &buffer()
    {
        thread_local std::vector<quint32> kept;
        return kept;
    }
};

// The last column of the run of covered cells of row `r` that starts at
// column `c`, among the columns drawn.
int coveredRunEnd(const MineField &field, const Geometry &g, int c, int r)
{
    while (c + 1 < g.endColumn && cellfigure::isCovered(field.cellCode(c + 1, r)))
        ++c;
    return c;
}

// True when every tile is opaque and no wider than any column: then a tile
// stays inside its own column span.
bool tilesStayInColumns(const Geometry &g, const cellfigure::CellTiles &tiles)
{
    int narrowest = g.columns > 1 ? g.left[1] - g.left[0] : INT_MAX;
    for (int c = 1; c + 1 < g.columns; ++c)
        narrowest = std::min(narrowest, g.left[c + 1] - g.left[c]);
    for (const QImage *image : tiles.image)
        if (!image->isNull() && (image->format() != QImage::Format_RGB32 || image->width() > narrowest))
            return false;
    return true;
}

// Every row put together on one canvas, then drawn in one call.
void paintRows(QPainter &painter, const MineField &field, const Geometry &g, const cellfigure::CellTiles &tiles)
{
    Strips &strips = keptStrips();
    const int x0 = g.left[g.firstColumn];
    const int width = std::max(g.right[g.endColumn - 1] - x0 + 1, g.left[g.endColumn - 1] - x0 + tiles.largest.width());
    // The canvas of a row reaches from the highest line of its figures or
    // tiles to the lowest, against the row's T.
    int above = 0, below = tiles.largest.height();
    for (int r = g.firstRow; r < g.endRow; ++r) {
        const Strip &strip = strips.forRow(g, r);
        above = std::min(above, strip.fromTop);
        below = std::max(below, strip.fromTop + strip.image.height());
    }
    Canvas canvas(width, below - above);

    for (int r = g.firstRow; r < g.endRow; ++r) {
        const Strip &strip = strips.forRow(g, r);
        canvas.clear();
        const int stripTop = strip.fromTop - above;
        const int stripHeight = strip.image.height();
        // The strip's pixels from the first column drawn on, so that its x
        // and the canvas's agree.
        const auto *stripPixels = reinterpret_cast<const quint32 *>(strip.image.constBits()) + (x0 - strips.left());
        const qsizetype stripStride = strip.image.bytesPerLine() / 4;
        for (int c = g.firstColumn; c < g.endColumn; ++c) {
            const int x = g.left[c] - x0;
            if (cellfigure::isCovered(field.cellCode(c, r))) {
                // A run of covered cells: one copy per line of the strip.
                const int last = coveredRunEnd(field, g, c, r);
                const std::size_t bytes = std::size_t(g.right[last] - g.left[c] + 1) * 4;
                for (int y = 0; y < stripHeight; ++y)
                    std::memcpy(canvas.line(stripTop + y) + x, stripPixels + y * stripStride + x, bytes);
                c = last;
            } else if (const QImage *tile = tiles.forCell(field, c, r)) {
                // RGB32 pixels are 0xffRRGGBB: opaque premultiplied pixels as they are.
                const std::size_t bytes = std::size_t(tile->width()) * 4;
                const int tileHeight = tile->height();
                const uchar *from = tile->constBits();
                const qsizetype tileStride = tile->bytesPerLine();
                for (int y = 0; y < tileHeight; ++y, from += tileStride)
                    std::memcpy(canvas.line(y - above) + x, from, bytes);
            }
        }
        painter.drawImage(QPoint(x0, g.top[r] + above), canvas.view());
    }
}

// Runs of covered cells copied from the strip, tiles drawn one by one.
void paintRuns(QPainter &painter, const MineField &field, const Geometry &g, const cellfigure::CellTiles &tiles)
{
    Strips &strips = keptStrips();
    for (int r = g.firstRow; r < g.endRow; ++r) {
        for (int c = g.firstColumn; c < g.endColumn;) {
            if (!cellfigure::isCovered(field.cellCode(c, r))) {
                if (const QImage *image = tiles.forCell(field, c, r))
                    painter.drawImage(QPoint(g.left[c], g.top[r]), *image);
                ++c;
                continue;
            }
            const int last = coveredRunEnd(field, g, c, r);
            const Strip &strip = strips.forRow(g, r);
            painter.drawImage(QPoint(g.left[c], g.top[r] + strip.fromTop), strip.image,
                              QRect(g.left[c] - strips.left(), 0, g.right[last] - g.left[c] + 1, strip.image.height()));
            c = last + 1;
        }
    }
}

} // namespace

bool isExact(const Geometry &g)
{
    for (int c = 0; c < g.columns; ++c) {
        if (g.left[c] >= g.right[c])
            return false;
        if (c + 1 < g.columns && g.right[c] >= g.left[c + 1])
            return false;
    }
    return true;
}

void paint(QPainter &painter, const MineField &field, const Geometry &g, const cellfigure::CellTiles &tiles)
{
    if (tilesStayInColumns(g, tiles))
        paintRows(painter, field, g, tiles);
    else
        paintRuns(painter, field, g, tiles);
}

} // namespace batchedpainter
