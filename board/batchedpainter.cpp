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
    // The same strip over a background colour, every pixel opaque (RGB32);
    // made when first asked for.
    mutable QImage opaque;
    mutable QRgb opaqueBackground = 0;

    const QImage &over(QRgb background) const
    {
        if (opaque.isNull() || opaqueBackground != background) {
            opaque = QImage(image.size(), QImage::Format_RGB32);
            opaque.fill(background);
            QPainter painter(&opaque);
            painter.drawImage(0, 0, image);
            opaqueBackground = background;
        }
        return opaque;
    }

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
    Canvas(int width, int height, QImage::Format format = QImage::Format_ARGB32_Premultiplied)
        : width(width), height(height), format(format), pixels(buffer())
    {
        const std::size_t size = std::size_t(width) * std::size_t(height);
        if (pixels.size() < size)
            pixels.resize(size);
    }

    quint32 *line(int y) { return pixels.data() + std::size_t(y) * std::size_t(width); }
    void clear() { std::fill_n(pixels.begin(), std::size_t(width) * std::size_t(height), 0u); }
    // Sets the first `lines` lines to `line`, a line of the canvas's width.
    void fill(int lines, const quint32 *line)
    {
        for (int y = 0; y < lines; ++y)
            std::memcpy(this->line(y), line, std::size_t(width) * 4);
    }
    // The first `lines` lines (all of them by default) as an image.
    QImage view(int lines = -1) const
    {
        return QImage(reinterpret_cast<const uchar *>(pixels.data()), width, lines < 0 ? height : lines,
                      qsizetype(width) * 4, format);
    }

    int width, height;
    QImage::Format format;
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

// --- The board on a background of its own colour -------------------------
//
// When every pixel of the area is to be set (the picture over a background
// colour), nothing of the target needs to show through: each band of pixel
// lines is put together opaque, the background first, and drawn as one copy
// of opaque pixels, which costs the toolkit no blending.
//
// The bands: the lines from one row's T to the next row's T. A band holds the
// lines of its row at and below T, and the lines of the next row's figures
// that reach above that row's T (the top of the left edges), drawn after it
// as cell by cell does. That is the whole of what the band's lines show when
// no row reaches further: tiles no higher than a row, figures that end above
// the next row's T and start below the previous one's; else the caller fills
// the area and draws the ordinary way.

namespace {

// Copies `count` pixels: in blocks of eight and four, which the compiler turns into a
// few vector moves in place, then one by one. Most copies here are of one
// tile's line, a few dozen pixels, where a call to memcpy would cost more
// than the copy.
inline void copyPixels(quint32 *to, const quint32 *from, int count)
{
    for (; count >= 8; count -= 8, to += 8, from += 8)
        std::memcpy(to, from, 8 * sizeof(quint32));
    if (count >= 4) {
        std::memcpy(to, from, 4 * sizeof(quint32));
        count -= 4, to += 4, from += 4;
    }
    for (; count > 0; --count)
        *to++ = *from++;
}

// Copies `count` pixels to line `to` at x (which may start left of the canvas
// or end past it: only the part inside is copied).
inline void copyClipped(quint32 *to, int width, int x, const quint32 *from, int count)
{
    if (x < 0) {
        from -= x;
        count += x;
        x = 0;
    }
    count = std::min(count, width - x);
    if (count > 0)
        copyPixels(to + x, from, count);
}

// The same for the pixels of `from` that are set (not transparent).
inline void copySetClipped(quint32 *to, int width, int x, const quint32 *from, int count)
{
    const int begin = std::max(0, -x);
    const int end = std::min(count, width - x);
    for (int i = begin; i < end; ++i)
        if (from[i] >> 24)
            to[x + i] = from[i];
}

// Sets the pixels [x, x + count) of the canvas's lines [from, to) (against
// the band's first line) to the background, `line` being a whole line of it.
inline void fillClipped(Canvas &canvas, const quint32 *line, int x, int count, int from, int to)
{
    if (x < 0) {
        count += x;
        x = 0;
    }
    count = std::min(count, canvas.width - x);
    if (count <= 0)
        return;
    for (int y = from; y < to; ++y)
        copyPixels(canvas.line(y) + x, line, count);
}

bool bandsHoldTheirRows(const Geometry &g, Strips &strips, const cellfigure::CellTiles &tiles)
{
    for (int r = g.firstRow; r < g.endRow; ++r) {
        const Strip &strip = strips.forRow(g, r);
        const int stripTop = g.top[r] + strip.fromTop;
        const int stripEnd = stripTop + strip.image.height();
        if (r > g.firstRow && stripTop < g.top[r - 1])
            return false;
        if (r + 1 < g.endRow
            && (stripEnd > g.top[r + 1] || g.top[r] + tiles.largest.height() > g.top[r + 1]))
            return false;
    }
    return true;
}

// Row `r`'s lines at and below its T, opaque, into the band of lines
// [a, b) whose first line is the canvas's line 0; x against `x0`. Every pixel
// of the band is set: what the row's cells leave of their columns, and the
// canvas left and right of the cells drawn, to the background.
void putRow(Canvas &canvas, const quint32 *backgroundLine, const MineField &field, const Geometry &g,
            const cellfigure::CellTiles &tiles, Strips &strips, int r, int a, int b, int x0, QRgb background)
{
    const Strip &strip = strips.forRow(g, r);
    const QImage &opaque = strip.over(background);
    const int stripTop = g.top[r] + strip.fromTop;
    const int lines = b - a;
    const int stripEnd = std::clamp(stripTop + opaque.height() - a, 0, lines);  // against a
    const auto *stripPixels = reinterpret_cast<const quint32 *>(opaque.constBits());
    const qsizetype stripStride = opaque.bytesPerLine() / 4;
    const int width = canvas.width;
    fillClipped(canvas, backgroundLine, 0, g.left[g.firstColumn] - x0, 0, lines);
    int reached = 0;
    for (int c = g.firstColumn; c < g.endColumn; ++c) {
        const int x = g.left[c] - x0;
        if (cellfigure::isCovered(field.cellCode(c, r))) {
            const int last = coveredRunEnd(field, g, c, r);
            const int count = g.right[last] - g.left[c] + 1;
            const quint32 *source = stripPixels + (g.left[c] - strips.left()) + (a - stripTop) * stripStride;
            for (int y = 0; y < stripEnd; ++y)
                copyClipped(canvas.line(y), width, x, source + y * stripStride, count);
            fillClipped(canvas, backgroundLine, x, count, stripEnd, lines);
            reached = x + count;
            c = last;
        } else if (const QImage *tile = tiles.forCell(field, c, r)) {
            const int tileWidth = tile->width();
            const int tileEnd = std::clamp(g.top[r] + tile->height() - a, 0, lines);
            const qsizetype tileStride = tile->bytesPerLine() / 4;
            const quint32 *source = reinterpret_cast<const quint32 *>(tile->constBits()) + (a - g.top[r]) * tileStride;
            for (int y = 0; y < tileEnd; ++y)
                copyClipped(canvas.line(y), width, x, source + y * tileStride, tileWidth);
            fillClipped(canvas, backgroundLine, x, tileWidth, tileEnd, lines);
            reached = x + tileWidth;
        } else {
            reached = x;
        }
        // The rest of the cell's column, up to the next one drawn.
        if (c + 1 < g.endColumn) {
            const int next = g.left[c + 1] - x0;
            fillClipped(canvas, backgroundLine, reached, next - reached, 0, lines);
            reached = next;
        }
    }
    fillClipped(canvas, backgroundLine, reached, width - reached, 0, lines);
}

// The set pixels of row `r`'s figures above its T, into the band [a, b).
void putReachAbove(Canvas &canvas, const MineField &field, const Geometry &g, Strips &strips, int r, int a, int b,
                   int x0)
{
    const Strip &strip = strips.forRow(g, r);
    const int stripTop = g.top[r] + strip.fromTop;
    const int from = std::max(a, stripTop);
    const int end = std::min(b, g.top[r]);
    if (from >= end)
        return;
    const auto *stripPixels = reinterpret_cast<const quint32 *>(strip.image.constBits());
    const qsizetype stripStride = strip.image.bytesPerLine() / 4;
    for (int c = g.firstColumn; c < g.endColumn; ++c) {
        if (!cellfigure::isCovered(field.cellCode(c, r)))
            continue;
        const int last = coveredRunEnd(field, g, c, r);
        const int count = g.right[last] - g.left[c] + 1;
        const quint32 *source = stripPixels + (g.left[c] - strips.left());
        for (int y = from; y < end; ++y)
            copySetClipped(canvas.line(y - a), canvas.width, g.left[c] - x0, source + (y - stripTop) * stripStride,
                           count);
        c = last;
    }
}

} // namespace

bool paintOnBackground(QPainter &painter, const MineField &field, const Geometry &g,
                       const cellfigure::CellTiles &tiles, const QRect &area, QRgb background)
{
    Strips &strips = keptStrips();
    if (area.isEmpty() || !tilesStayInColumns(g, tiles) || !bandsHoldTheirRows(g, strips, tiles))
        return false;
    background |= 0xff000000u;
    const int top = area.top();
    const int bottom = area.bottom() + 1;
    const int x0 = area.left();

    // Where the rows' drawing starts and ends, against the area.
    const Strip &firstStrip = strips.forRow(g, g.firstRow);
    const int drawnTop = std::max(top, g.top[g.firstRow] + std::min(0, firstStrip.fromTop));
    const int last = g.endRow - 1;
    const Strip &lastStrip = strips.forRow(g, last);
    const int drawnEnd = std::min(
        bottom, std::max(g.top[last] + lastStrip.fromTop + lastStrip.image.height(), g.top[last] + tiles.largest.height()));

    int tallest = 0;
    for (int q = g.firstRow - 1; q < g.endRow; ++q) {
        const int a = q < g.firstRow ? drawnTop : std::max(drawnTop, g.top[q]);
        const int b = q + 1 < g.endRow ? std::min(drawnEnd, g.top[q + 1]) : drawnEnd;
        tallest = std::max(tallest, b - a);
    }
    Canvas canvas(area.width(), std::max(tallest, 1), QImage::Format_RGB32);
    // A line of background, kept from one paint to the next.
    thread_local std::vector<quint32> backgroundLine;
    if (backgroundLine.size() < std::size_t(area.width()) || (!backgroundLine.empty() && backgroundLine[0] != background))
        backgroundLine.assign(std::size_t(area.width()), background);

    const QColor backgroundColour = QColor::fromRgb(background);
    if (drawnTop > top)
        painter.fillRect(QRect(area.left(), top, area.width(), drawnTop - top), backgroundColour);
    for (int q = g.firstRow - 1; q < g.endRow; ++q) {
        const int a = q < g.firstRow ? drawnTop : std::max(drawnTop, g.top[q]);
        const int b = q + 1 < g.endRow ? std::min(drawnEnd, g.top[q + 1]) : drawnEnd;
        if (a >= b)
            continue;
        if (q >= g.firstRow)
            putRow(canvas, backgroundLine.data(), field, g, tiles, strips, q, a, b, x0, background);
        else
            canvas.fill(b - a, backgroundLine.data());
        if (q + 1 < g.endRow)
            putReachAbove(canvas, field, g, strips, q + 1, a, b, x0);
        painter.drawImage(QPoint(x0, a), canvas.view(b - a));
    }
    if (drawnEnd < bottom)
        painter.fillRect(QRect(area.left(), std::max(top, drawnEnd), area.width(), bottom - std::max(top, drawnEnd)),
                         backgroundColour);
    return true;
}

} // namespace batchedpainter
