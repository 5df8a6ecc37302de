#include "boardpainter.h"

#include "board/tileset.h"
#include "field/minefield.h"
#include "platform/twips.h"
#include "platform/types.h"

#include <QImage>
#include <QPainter>
#include <QRect>
#include <QTransform>
#include <array>
#include <cmath>
#include <utility>
#include <vector>

namespace {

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

int toPixels(Integer value, double twipsPerPixel)
{
    return twips::toPixels(static_cast<Single>(value), twipsPerPixel);
}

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
        g.right[c] = toPixels(int16::sub(int16::mul(w, int16::add(column, 1)), 10), twipsPerPixel);
    }
    for (int r = 0; r < g.rows; ++r) {
        const Integer row = static_cast<Integer>(r);
        const Integer t = int16::mul(h, row);
        const Integer b = int16::sub(int16::mul(h, int16::add(row, 1)), 10);
        g.top[r] = toPixels(t, twipsPerPixel);
        g.bottom[r] = toPixels(b, twipsPerPixel);
        g.leftDark[r] = toPixels(int16::sub(b, 20), twipsPerPixel);
        g.leftTop[r] = toPixels(int16::sub(t, 10), twipsPerPixel);
    }
    g.endColumn = g.columns;
    g.endRow = g.rows;
    return g;
}

// The ten tiles, looked up once per paint.
struct Tiles
{
    std::array<const QImage *, TileSet::TileCount> image{};

    explicit Tiles(const TileSet &set)
    {
        for (int i = 0; i < TileSet::TileCount; ++i)
            image[static_cast<std::size_t>(i)] = &set.tileAt(i);
    }

    // The picture for a cell's code, or null for a covered cell.
    const QImage *forCell(const MineField &field, int c, int r) const
    {
        switch (field.cellCode(c, r)) {
        case MineField::CellOpen:
            return image[static_cast<std::size_t>(field.bombsAround(static_cast<Integer>(c), static_cast<Integer>(r)))];
        case MineField::CellFlagged:
            return image[TileSet::BombTile];
        default:
            return nullptr;
        }
    }
};

bool isCovered(Integer code)
{
    return code == MineField::CellBomb || code == MineField::CellSafe;
}

// Batched drawing leaves the cell-by-cell picture exactly when, at every
// pixel, the last thing drawn is of the same colour both ways. The batches
// are: all tiles in board order, then the white top edges, then every black
// line, then the white left edges.
//
// A figure draws inside [L, R] x [T, B] of its cell, apart from its white left
// edge reaching up to T - 10, into the row above, an earlier one. A tile
// starts at (L, T) and reaches right and down only, over cells that come later
// and whose lines come after it both ways; tiles keep their order among
// themselves. So the size of a tile does not matter, and it is enough that
// each column ends before the next begins (R < next L) and each row before
// the next (B < next T): no cell then draws over an earlier cell's lines.
//
// Inside one figure the black right edge covers the end (R, T) of the white
// top edge, as in the cell-by-cell order; the white left edge covers the top
// pixel of the black part (L, B - 20). No other black pixel may meet the top
// edge: the bottom edge must lie below it (T < B), and the black part of the
// left edge must not reach above it (T <= B - 20 in pixels), which only small
// cells break. The right edge must lie right of the left one (L < R).
bool batchedIsExact(const Geometry &g)
{
    for (int c = 0; c < g.columns; ++c) {
        if (g.left[c] >= g.right[c])
            return false;
        if (c + 1 < g.columns && g.right[c] >= g.left[c + 1])
            return false;
    }
    for (int r = 0; r < g.rows; ++r) {
        if (g.top[r] >= g.bottom[r] || g.top[r] > g.leftDark[r])
            return false;
        if (r + 1 < g.rows && g.bottom[r] >= g.top[r + 1])
            return false;
    }
    return true;
}

class PenSwitch
{
public:
    explicit PenSwitch(QPainter &painter) : m_painter(painter) {}
    void use(Qt::GlobalColor color)
    {
        if (color == m_current)
            return;
        m_current = color;
        m_painter.setPen(QPen(QColor(color), 1, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
    }

private:
    QPainter &m_painter;
    Qt::GlobalColor m_current = Qt::transparent;
};

void paintCellByCell(QPainter &painter, const MineField &field, const Geometry &g, const Tiles &tiles)
{
    PenSwitch pen(painter);
    for (int r = g.firstRow; r < g.endRow; ++r) {
        const int t = g.top[r], b = g.bottom[r], b20 = g.leftDark[r], t10 = g.leftTop[r];
        for (int c = g.firstColumn; c < g.endColumn; ++c) {
            const int l = g.left[c], rt = g.right[c];
            if (isCovered(field.cellCode(c, r))) {
                pen.use(Qt::white);
                painter.drawLine(l, t, rt, t);
                pen.use(Qt::black);
                painter.drawLine(rt, t, rt, b);
                painter.drawLine(rt, b, l, b);
                painter.drawLine(l, b, l, b20);
                pen.use(Qt::white);
                painter.drawLine(l, b20, l, t10);
            } else if (const QImage *image = tiles.forCell(field, c, r); image && !image->isNull()) {
                painter.drawImage(QPoint(l, t), *image);
            }
        }
    }
}

// A run of pixels along a row or a column, one pixel wide: the same pixels as
// a 1-pixel line between its ends. Merging the edges of neighbouring covered
// cells keeps the batches short: a covered 100 x 100 board takes some four
// hundred runs instead of fifty thousand lines.
struct Run
{
    int from = 0;
    int to = -1;
    bool open() const { return to >= from; }
};

// Extends `run` by [from, to] when that touches it; otherwise hands the run
// to `done` and starts anew.
template<typename Done>
void extend(Run &run, int from, int to, Done done)
{
    if (run.open() && from <= run.to + 1) {
        run.to = qMax(run.to, to);
        return;
    }
    if (run.open())
        done(run);
    run = {from, to};
}

// Opaque strips of the two colours; each run is copied from one. For the
// raster engine a copy of image pixels costs less per call than a filled
// rectangle or a line, and sets the same pixels.
struct Strips
{
    Strips(int longestRow, int longestColumn)
        : whiteRow(solid(longestRow, 1, Qt::white)), blackRow(solid(longestRow, 1, Qt::black)),
          whiteColumn(solid(1, longestColumn, Qt::white)), blackColumn(solid(1, longestColumn, Qt::black)),
          blackThenWhite(solid(2, longestColumn, Qt::white))
    {
        for (int y = 0; y < longestColumn; ++y)
            blackThenWhite.setPixel(0, y, qRgb(0, 0, 0));
    }

    static QImage solid(int width, int height, Qt::GlobalColor colour)
    {
        QImage image(qMax(width, 1), qMax(height, 1), QImage::Format_RGB32);
        image.fill(colour);
        return image;
    }

    QImage whiteRow, blackRow, whiteColumn, blackColumn;
    QImage blackThenWhite;  // a right edge and the next cell's left edge side by side
};

// Shortest overlap of two edges that is copied as one 2-pixel strip: below it
// the extra calls cost more than the rows saved.
constexpr int MinPairedRows = 48;

void copyRun(QPainter &painter, const QImage &strip, int x, int y, int width, int height)
{
    painter.drawImage(QPoint(x, y), strip, QRect(0, 0, width, height));
}

// Copies the black right edges of column c (at x) and the white left edges of
// column c + 1 (at x + 1), two lists of runs in increasing order, as 2-pixel
// strips where their rows overlap and 1-pixel strips elsewhere. Each pixel of
// each run is copied once. A short overlap is not worth the extra copies
// around it: the runs are then copied alone.
void copyEdgePair(QPainter &painter, const Strips &strips, int x, const std::vector<Run> &black,
                  const std::vector<Run> &white)
{
    std::size_t i = 0, j = 0;
    int blackFrom = black.empty() ? 0 : black[0].from;
    int whiteFrom = white.empty() ? 0 : white[0].from;
    while (i < black.size() || j < white.size()) {
        if (j == white.size() || (i < black.size() && black[i].to < whiteFrom)) {
            copyRun(painter, strips.blackColumn, x, blackFrom, 1, black[i].to - blackFrom + 1);
            if (++i < black.size())
                blackFrom = black[i].from;
            continue;
        }
        if (i == black.size() || white[j].to < blackFrom) {
            copyRun(painter, strips.whiteColumn, x + 1, whiteFrom, 1, white[j].to - whiteFrom + 1);
            if (++j < white.size())
                whiteFrom = white[j].from;
            continue;
        }
        const int overlap = qMin(black[i].to, white[j].to) - qMax(blackFrom, whiteFrom) + 1;
        if (overlap < MinPairedRows) {
            // The run that ends first goes alone, whole; the other may still
            // pair with the next one.
            if (black[i].to <= white[j].to) {
                copyRun(painter, strips.blackColumn, x, blackFrom, 1, black[i].to - blackFrom + 1);
                if (++i < black.size())
                    blackFrom = black[i].from;
            } else {
                copyRun(painter, strips.whiteColumn, x + 1, whiteFrom, 1, white[j].to - whiteFrom + 1);
                if (++j < white.size())
                    whiteFrom = white[j].from;
            }
            continue;
        }
        // The two runs overlap: first the part where only one of them lies.
        if (blackFrom < whiteFrom) {
            copyRun(painter, strips.blackColumn, x, blackFrom, 1, whiteFrom - blackFrom);
            blackFrom = whiteFrom;
        } else if (whiteFrom < blackFrom) {
            copyRun(painter, strips.whiteColumn, x + 1, whiteFrom, 1, blackFrom - whiteFrom);
            whiteFrom = blackFrom;
        }
        const int to = qMin(black[i].to, white[j].to);
        copyRun(painter, strips.blackThenWhite, x, blackFrom, 2, to - blackFrom + 1);
        blackFrom = whiteFrom = to + 1;
        if (black[i].to == to && ++i < black.size())
            blackFrom = black[i].from;
        if (white[j].to == to && ++j < white.size())
            whiteFrom = white[j].from;
    }
}

void paintBatched(QPainter &painter, const MineField &field, const Geometry &g, const Tiles &tiles)
{
    std::vector<QRect> whiteTop, black;  // rows, and the black parts of left edges
    std::array<std::vector<Run>, Grid> rightEdges, leftEdges;  // per column, top to bottom
    std::array<Run, Grid> rightEdge{}, leftEdge{};             // the runs still growing
    const std::size_t cells = static_cast<std::size_t>(g.endColumn - g.firstColumn)
                              * static_cast<std::size_t>(g.endRow - g.firstRow);
    whiteTop.reserve(cells / 2 + 8);
    black.reserve(cells / 2 + 8);

    for (int r = g.firstRow; r < g.endRow; ++r) {
        const int t = g.top[r], bt = g.bottom[r], b20 = g.leftDark[r], t10 = g.leftTop[r];
        // A run of top edges stops one pixel short of the last R; the R of
        // the cells inside it is covered by their black right edges.
        const auto topDone = [&whiteTop, t](const Run &run) { whiteTop.emplace_back(run.from, t, run.to - run.from, 1); };
        const auto bottomDone = [&black, bt](const Run &run) { black.emplace_back(run.from, bt, run.to - run.from + 1, 1); };
        Run topEdge, bottomEdge;
        for (int c = g.firstColumn; c < g.endColumn; ++c) {
            const int l = g.left[c], rt = g.right[c];
            const auto rightDone = [&rightEdges, c](const Run &run) { rightEdges[c].push_back(run); };
            const auto leftDone = [&leftEdges, c](const Run &run) { leftEdges[c].push_back(run); };
            if (!isCovered(field.cellCode(c, r))) {
                if (topEdge.open())
                    topDone(std::exchange(topEdge, {}));
                if (bottomEdge.open())
                    bottomDone(std::exchange(bottomEdge, {}));
                if (rightEdge[c].open())
                    rightDone(std::exchange(rightEdge[c], {}));
                if (leftEdge[c].open())
                    leftDone(std::exchange(leftEdge[c], {}));
                if (const QImage *image = tiles.forCell(field, c, r); image && !image->isNull())
                    painter.drawImage(QPoint(l, t), *image);
                continue;
            }
            extend(topEdge, l, rt, topDone);
            extend(bottomEdge, l, rt, bottomDone);
            extend(rightEdge[c], t, bt, rightDone);
            extend(leftEdge[c], t10, b20, leftDone);
            // The black part of the left edge shows only where it reaches
            // above the bottom edge: its top pixel turns white again.
            if (b20 + 1 < bt)
                black.emplace_back(l, b20, 1, bt - b20 + 1);
        }
        if (topEdge.open())
            topDone(topEdge);
        if (bottomEdge.open())
            bottomDone(bottomEdge);
    }
    int longestRow = 1, longestColumn = 1;
    for (int c = g.firstColumn; c < g.endColumn; ++c) {
        if (rightEdge[c].open())
            rightEdges[c].push_back(rightEdge[c]);
        if (leftEdge[c].open())
            leftEdges[c].push_back(leftEdge[c]);
        for (const auto *runs : {&rightEdges[c], &leftEdges[c]})
            for (const Run &run : *runs)
                longestColumn = qMax(longestColumn, run.to - run.from + 1);
    }
    for (const auto *runs : {&whiteTop, &black})
        for (const QRect &run : *runs) {
            longestRow = qMax(longestRow, run.width());
            longestColumn = qMax(longestColumn, run.height());
        }
    const Strips strips(longestRow, longestColumn);

    for (const QRect &run : whiteTop)
        copyRun(painter, strips.whiteRow, run.x(), run.y(), run.width(), 1);
    for (const QRect &run : black)
        copyRun(painter, run.height() == 1 ? strips.blackRow : strips.blackColumn, run.x(), run.y(), run.width(),
                run.height());
    // Right and left edges last: nothing drawn later in board order lies on a
    // right edge, and the left edges cover black (the black part's top pixel,
    // the bottom edge of the cell above).
    static const std::vector<Run> none;
    for (int c = g.firstColumn; c <= g.endColumn; ++c) {
        const bool hasRight = c > g.firstColumn;
        const bool hasLeft = c < g.endColumn;
        const bool touching = hasRight && hasLeft && g.right[c - 1] + 1 == g.left[c];
        if (touching) {
            copyEdgePair(painter, strips, g.right[c - 1], rightEdges[c - 1], leftEdges[c]);
            continue;
        }
        if (hasRight)
            copyEdgePair(painter, strips, g.right[c - 1], rightEdges[c - 1], none);
        if (hasLeft)
            copyEdgePair(painter, strips, g.left[c] - 1, none, leftEdges[c]);
    }
}

// Strips and lines set the same pixels only while the painter maps its pixels
// one to one onto whole device pixels.
bool mapsPixelsOneToOne(const QPainter &painter)
{
    const QTransform transform = painter.deviceTransform();
    return transform.type() <= QTransform::TxTranslate && transform.dx() == std::floor(transform.dx())
           && transform.dy() == std::floor(transform.dy());
}

void prepare(QPainter &painter)
{
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setBrush(Qt::NoBrush);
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

// The largest width and the largest height among the tiles.
QSize largestTile(const Tiles &tiles)
{
    QSize largest(0, 0);
    for (const QImage *image : tiles.image)
        if (image)
            largest = largest.expandedTo(image->size());
    return largest;
}

void paint(QPainter &painter, const MineField &field, const TileSet &tiles, double twipsPerPixel, bool mayBatch,
           const QRect *area)
{
    Geometry geometry = geometryOf(field, twipsPerPixel);
    if (geometry.columns == 0 || geometry.rows == 0)
        return;
    const Tiles cellTiles(tiles);
    const bool batched = mayBatch && mapsPixelsOneToOne(painter) && batchedIsExact(geometry);
    if (area) {
        narrowTo(geometry, *area, largestTile(cellTiles));
        if (geometry.firstColumn == geometry.endColumn || geometry.firstRow == geometry.endRow)
            return;
    }
    painter.save();
    prepare(painter);
    if (area)
        painter.setClipRect(*area, Qt::IntersectClip);
    if (batched)
        paintBatched(painter, field, geometry, cellTiles);
    else
        paintCellByCell(painter, field, geometry, cellTiles);
    painter.restore();
}

} // namespace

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
    return batchedIsExact(geometryOf(field, twipsPerPixel));
}

QColor boardBackground()
{
    return QColor(192, 192, 192);
}
