// SPDX-License-Identifier: GPL-3.0-or-later
#include "board/bmpfile.h"
#include "board/boardpainter.h"
#include "board/tileset.h"
#include "support/boardtext.h"
#include "support/recordingfield.h"
#include "tilefixture.h"

#include <QDir>
#include <QFile>
#include <QPainter>
#include <QTemporaryDir>
#include <QtTest>
#include <memory>
#include <random>

namespace {

using tilefixture::sourceDir;

constexpr QRgb White = 0xffffffff;
constexpr QRgb Black = 0xff000000;

QRgb background()
{
    return boardBackground().rgb();
}

QImage canvas(QSize size)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(background());
    return image;
}

enum class Way { Board, CellByCell };

// The board painted on a canvas of the given size, through a painter that
// may be moved or scaled first.
QImage paint(const MineField &field, const TileSet &tiles, double tpp, QSize size, Way way = Way::Board,
             const QTransform &transform = QTransform())
{
    QImage image = canvas(size);
    QPainter painter(&image);
    if (!transform.isIdentity())
        painter.setTransform(transform);
    if (way == Way::Board)
        PaintBoard(painter, field, tiles, tpp);
    else
        PaintBoardCellByCell(painter, field, tiles, tpp);
    return image;
}

// Where two pictures first differ, or an empty text.
QString firstDifference(const QImage &a, const QImage &b)
{
    if (a.size() != b.size())
        return QStringLiteral("sizes differ");
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            if (a.pixel(x, y) != b.pixel(x, y))
                return QStringLiteral("pixel (%1, %2): %3 against %4")
                    .arg(x).arg(y).arg(a.pixel(x, y), 8, 16).arg(b.pixel(x, y), 8, 16);
    return {};
}

// A tile set read from a folder of generated tiles: tile i a flat colour of its
// own, with a marker in its top-left and bottom-right pixels, of the size that
// `sizeOf(i)` gives.
std::unique_ptr<TileSet> madeTiles(QTemporaryDir &work, const std::function<QSize(int)> &sizeOf)
{
    QDir dir(work.path());
    dir.mkpath(QStringLiteral("Images"));
    for (int i = 0; i < TileSet::TileCount; ++i) {
        QImage image(sizeOf(i), QImage::Format_RGB32);
        image.fill(qRgb(20 + 20 * i, 240 - 15 * i, (70 * i) % 256));
        image.setPixel(0, 0, qRgb(1, 2, 3 + i));
        image.setPixel(image.width() - 1, image.height() - 1, qRgb(3 + i, 2, 1));
        QFile file(tilefixture::tileFile(dir, TileSet::tileNames()[i]));
        if (!file.open(QIODevice::WriteOnly))
            return nullptr;
        file.write(bmpfile::encode24(image));
    }
    auto tiles = std::make_unique<TileSet>();
    if (!tiles->LoadTiles(dir).isEmpty())
        return nullptr;
    return tiles;
}

std::unique_ptr<TileSet> tilesOfKind(QTemporaryDir &work, const QString &kind)
{
    if (kind == QLatin1String("shipped")) {
        auto tiles = std::make_unique<TileSet>();
        return tiles->LoadTiles(sourceDir()).isEmpty() ? std::move(tiles) : nullptr;
    }
    if (kind == QLatin1String("large"))
        return madeTiles(work, [](int) { return QSize(30, 26); });
    if (kind == QLatin1String("small"))
        return madeTiles(work, [](int) { return QSize(12, 12); });
    if (kind == QLatin1String("reaching"))  // the empty cell's tile reaches over several cells
        return madeTiles(work, [](int i) { return i == 0 ? QSize(70, 50) : QSize(20, 20); });
    // One tile larger than the others.
    return madeTiles(work, [](int i) { return i == 4 ? QSize(25, 25) : QSize(20, 20); });
}

// A board of the given size in the codes of setBoard, a random mixture of
// all four that the seed fixes, so that every run draws the same one.
QStringList randomRows(unsigned seed, QSize board)
{
    std::mt19937 random(seed);
    const char codes[] = {'.', 'B', 'F', 'O', 'O'};
    std::uniform_int_distribution<int> pick(0, 4);
    QStringList rows;
    for (int r = 0; r < board.height(); ++r) {
        QString row;
        for (int c = 0; c < board.width(); ++c)
            row += QChar(codes[pick(random)]);
        rows << row;
    }
    return rows;
}

// Lays a random board of the given size on the field (its seed made of that
// size), with cells of the given size in twips.
void setRandomBoard(RecordingField &field, QSize board, QSize cell)
{
    setBoard(field, randomRows(static_cast<unsigned>(board.width() * 1000 + board.height()), board));
    field.ButtonWidth = static_cast<Integer>(cell.width());
    field.ButtonHeight = static_cast<Integer>(cell.height());
}

// What painting the area alone must give: the background, with the part of
// the whole board's picture that lies in the area drawn over it.
QImage partOfWhole(const QImage &whole, const QRect &area, QImage background)
{
    QPainter painter(&background);
    const QRect inside = area.intersected(background.rect());
    if (!inside.isEmpty())
        painter.drawImage(inside.topLeft(), whole, inside);
    painter.end();
    return background;
}

} // namespace

struct Probe
{
    QPoint at;
    QRgb colour;
};
Q_DECLARE_METATYPE(QList<Probe>)

class TestBoardPainter : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void coveredCells_data();
    void coveredCells();
    void openedCellShowsItsCount_data();
    void openedCellShowsItsCount();
    void markedCellShowsBomb();
    void coveredBombLooksSafe();
    void emptyBoard_data();
    void emptyBoard();
    void tileOfAnotherSize_data();
    void tileOfAnotherSize();
    void batchedChoice_data();
    void batchedChoice();
    void batchedMatchesCellByCell_data();
    void batchedMatchesCellByCell();
    void partOfBoardMatchesWhole_data();
    void partOfBoardMatchesWhole();
    void onBackgroundSetsTheWholeArea_data();
    void onBackgroundSetsTheWholeArea();
    void transformedPainter_data();
    void transformedPainter();
    void overflowDrawsNothing();

private:
    TileSet m_shipped;
};

void TestBoardPainter::initTestCase()
{
    QVERIFY(m_shipped.LoadTiles(sourceDir()).isEmpty());
}

void TestBoardPainter::coveredCells_data()
{
    QTest::addColumn<double>("twipsPerPixel");
    QTest::addColumn<int>("pitch");     // one cell, in pixels
    QTest::addColumn<int>("darkFrom");  // first black pixel of the left column (20 twips from the bottom edge)

    QTest::newRow("96 dpi") << 15.0 << 20 << 19;
    QTest::newRow("120 dpi") << 12.0 << 25 << 24;
    QTest::newRow("144 dpi") << 10.0 << 30 << 28;
    QTest::newRow("192 dpi") << 7.5 << 40 << 37;
}

void TestBoardPainter::coveredCells()
{
    QFETCH(double, twipsPerPixel);
    QFETCH(int, pitch);
    QFETCH(int, darkFrom);

    // Cells left over from a larger board hold codes that must not be drawn.
    RecordingField field;
    setBoard(field, {"OOOF", "FOOO", "OFOO"});
    setBoard(field, {"B.B", ".BB"});

    // At these resolutions a covered cell of `pitch` pixels is: the top row
    // white but its last pixel, the right column and the bottom row black, the
    // left column white down to `darkFrom` and black below, and one white
    // pixel at the bottom of the left column of the cell above (the end of the
    // left edge, 10 twips above the cell, drawn after the cell above).
    const int columns = 3, rows = 2;
    const auto expected = [&](int x, int y) {
        if (x >= columns * pitch || y >= rows * pitch)
            return background();
        const int lx = x % pitch, ly = y % pitch, row = y / pitch;
        if (lx == 0 && ly == pitch - 1 && row + 1 < rows)
            return White;
        if (lx == pitch - 1 || ly == pitch - 1 || (lx == 0 && ly >= darkFrom))
            return Black;
        if (lx == 0 || ly == 0)
            return White;
        return background();
    };
    const QSize size(columns * pitch + pitch, rows * pitch + pitch);
    for (const Way way : {Way::Board, Way::CellByCell}) {
        const QImage image = paint(field, m_shipped, twipsPerPixel, size, way);
        for (int y = 0; y < size.height(); ++y)
            for (int x = 0; x < size.width(); ++x)
                if (image.pixel(x, y) != expected(x, y))
                    QFAIL(qPrintable(QStringLiteral("%1 pixel (%2, %3) is %4")
                                         .arg(way == Way::Board ? "board" : "cell by cell")
                                         .arg(x).arg(y).arg(image.pixel(x, y), 8, 16)));
    }
}

void TestBoardPainter::openedCellShowsItsCount_data()
{
    QTest::addColumn<int>("bombs");
    QTest::addColumn<int>("marked");  // how many of those bombs are marked

    QTest::newRow("0") << 0 << 0;
    QTest::newRow("1") << 1 << 0;
    QTest::newRow("1 marked") << 1 << 1;
    QTest::newRow("2") << 2 << 0;
    QTest::newRow("3, 1 marked") << 3 << 1;
    QTest::newRow("4") << 4 << 0;
    QTest::newRow("5, 2 marked") << 5 << 2;
    QTest::newRow("6") << 6 << 0;
    QTest::newRow("7, 7 marked") << 7 << 7;
    QTest::newRow("8") << 8 << 0;
    QTest::newRow("8, 3 marked") << 8 << 3;
}

void TestBoardPainter::openedCellShowsItsCount()
{
    QFETCH(int, bombs);
    QFETCH(int, marked);

    // The middle cell of a 3 x 3 board is open; its neighbours, in this
    // order, receive the bombs, marked ones first. The cell below comes last,
    // so it stays covered up to seven bombs.
    const QList<QPoint> neighbours = {{0, 0}, {1, 0}, {2, 0}, {0, 1}, {2, 1}, {0, 2}, {2, 2}, {1, 2}};
    QStringList rows = {"...", ".O.", "..."};
    for (int i = 0; i < bombs; ++i)
        rows[neighbours[i].y()][neighbours[i].x()] = i < marked ? QChar('F') : QChar('B');
    RecordingField field;
    setBoard(field, rows);

    for (const double tpp : {15.0, 10.0}) {
        const QImage image = paint(field, m_shipped, tpp, QSize(100, 100));
        const int pitch = qRound(300 / tpp);
        QImage expected = m_shipped.GetTile(QStringLiteral("img_") + QString::number(bombs)).copy();
        // At 96 dpi a covered cell below puts the end of its white left edge
        // on the tile's bottom-left pixel.
        if (pitch == 20 && rows[2][1] != QChar('F'))
            expected.setPixel(0, 19, White);
        const QString difference = firstDifference(image.copy(pitch, pitch, 20, 20), expected);
        QVERIFY2(difference.isEmpty(), qPrintable(QStringLiteral("at %1 twips per pixel: ").arg(tpp) + difference));
    }
}

void TestBoardPainter::markedCellShowsBomb()
{
    RecordingField field;
    setBoard(field, {"FO", "OF"});
    const QImage image = paint(field, m_shipped, 15.0, QSize(60, 60));
    const QImage &bomb = m_shipped.GetTile(QStringLiteral("img_bomb"));
    QCOMPARE(image.copy(0, 0, 20, 20), bomb);
    QCOMPARE(image.copy(20, 20, 20, 20), bomb);
    // Each open cell has both marked bombs around it.
    QCOMPARE(image.copy(20, 0, 20, 20), m_shipped.GetTile(QStringLiteral("img_2")));
    QCOMPARE(image.copy(0, 20, 20, 20), m_shipped.GetTile(QStringLiteral("img_2")));
    QCOMPARE(firstDifference(image.copy(40, 0, 20, 60), canvas(QSize(20, 60))), QString());
}

void TestBoardPainter::coveredBombLooksSafe()
{
    RecordingField bombs, safe, mixed;
    setBoard(bombs, {"BBBB", "BBBB", "BBBB"});
    setBoard(safe, {"....", "....", "...."});
    setBoard(mixed, {"B..B", ".B.B", "BB.."});
    for (const double tpp : {15.0, 10.0, 13.0}) {
        const QImage reference = paint(safe, m_shipped, tpp, QSize(150, 100));
        QCOMPARE(firstDifference(paint(bombs, m_shipped, tpp, QSize(150, 100)), reference), QString());
        QCOMPARE(firstDifference(paint(mixed, m_shipped, tpp, QSize(150, 100)), reference), QString());
    }
}

void TestBoardPainter::emptyBoard_data()
{
    QTest::addColumn<int>("columns");
    QTest::addColumn<int>("rows");

    QTest::newRow("no column") << 0 << 5;
    QTest::newRow("no row") << 5 << 0;
    QTest::newRow("neither") << 0 << 0;
}

void TestBoardPainter::emptyBoard()
{
    QFETCH(int, columns);
    QFETCH(int, rows);

    RecordingField field;
    setBoard(field, {"B.FO.", "OFB..", ".O.F."});  // left over from an earlier board
    field.AreaWidth = static_cast<Integer>(columns);
    field.AreaHeight = static_cast<Integer>(rows);
    QCOMPARE(firstDifference(paint(field, m_shipped, 15.0, QSize(120, 80)), canvas(QSize(120, 80))), QString());
}

void TestBoardPainter::tileOfAnotherSize_data()
{
    QTest::addColumn<QSize>("tileSize");
    QTest::addColumn<QList<Probe>>("probes");

    // Board at 96 dpi: the top-left cell open (img_0), the others covered.
    // The tile's own colour is written as 0 in the probes.
    QTest::newRow("larger than a cell") << QSize(30, 30) << QList<Probe>{
        {{5, 5}, 0},        // the tile
        {{25, 5}, 0},       // over the cell to the right, where its figure draws nothing
        {{5, 25}, 0},       // over the cell below
        {{28, 28}, 0},      // over the cell diagonally below
        {{25, 0}, White},   // the top edge of the cell to the right lies over it
        {{20, 5}, White},   // and its left edge
        {{5, 20}, White},   // the top edge of the cell below
        {{0, 19}, White},   // the end of the left edge of the cell below
        {{19, 5}, 0},       // the open cell itself draws no line
        {{30, 5}, background()},
    };
    QTest::newRow("smaller than a cell") << QSize(12, 12) << QList<Probe>{
        {{5, 5}, 0},
        {{10, 10}, 0},
        {{12, 5}, background()},  // the rest of the cell stays as it was
        {{15, 15}, background()},
        {{19, 19}, background()},
        {{0, 19}, White},
    };
}

void TestBoardPainter::tileOfAnotherSize()
{
    QFETCH(QSize, tileSize);
    QFETCH(QList<Probe>, probes);

    QTemporaryDir work;
    QVERIFY(work.isValid());
    const auto tiles = madeTiles(work, [tileSize](int) { return tileSize; });
    QVERIFY(tiles);
    const QRgb tileColour = tiles->GetTile(QStringLiteral("img_0")).pixel(5, 5);

    RecordingField field;
    setBoard(field, {"O..", "..."});
    for (const Way way : {Way::Board, Way::CellByCell}) {
        const QImage image = paint(field, *tiles, 15.0, QSize(80, 60), way);
        for (const Probe &probe : probes) {
            const QRgb expected = probe.colour == 0 ? tileColour : probe.colour;
            QVERIFY2(image.pixel(probe.at) == expected,
                     qPrintable(QStringLiteral("pixel (%1, %2)").arg(probe.at.x()).arg(probe.at.y())));
        }
    }
}

void TestBoardPainter::batchedChoice_data()
{
    QTest::addColumn<double>("twipsPerPixel");
    QTest::addColumn<bool>("batched");

    // The choice depends on how the cell edges round, whatever the tiles.
    QTest::newRow("cells at 96 dpi are drawn in batches") << 15.0 << true;
    QTest::newRow("cells at 144 dpi are drawn in batches") << 10.0 << true;
    QTest::newRow("cells at 110 dpi are drawn in batches") << 1440.0 / 110 << true;
    QTest::newRow("cells at 288 dpi are drawn in batches") << 5.0 << true;
    // At 72 and 48 dpi the right edge of a cell rounds onto the next cell.
    QTest::newRow("cells at 72 dpi are drawn one by one") << 20.0 << false;
    QTest::newRow("cells at 48 dpi are drawn one by one") << 30.0 << false;
}

void TestBoardPainter::batchedChoice()
{
    QFETCH(double, twipsPerPixel);
    QFETCH(bool, batched);

    RecordingField field;
    setBoard(field, {"O.B", "FOO"});
    QCOMPARE(boardDrawsBatched(field, twipsPerPixel), batched);
}

void TestBoardPainter::batchedMatchesCellByCell_data()
{
    QTest::addColumn<QString>("tiles");
    QTest::addColumn<double>("twipsPerPixel");
    QTest::addColumn<QSize>("board");
    QTest::addColumn<QSize>("cell");  // in twips

    const QList<QPair<const char *, double>> resolutions = {
        {"96 dpi", 15.0}, {"120 dpi", 12.0}, {"144 dpi", 10.0}, {"192 dpi", 7.5}, {"288 dpi", 5.0},
        {"72 dpi", 20.0}, {"48 dpi", 30.0}, {"110 dpi", 1440.0 / 110}, {"85 dpi", 1440.0 / 85},
    };
    const QList<QSize> boards = {{1, 1}, {2, 3}, {17, 9}, {1, 12}, {100, 100}};
    for (const char *tiles : {"shipped", "large", "small", "mixed"}) {
        for (const auto &[name, tpp] : resolutions) {
            for (const QSize &board : boards) {
                if (board.width() * 300 / tpp > 3000)
                    continue;  // keeps the pictures small
                QTest::addRow("%s tiles, %s, %dx%d", tiles, name, board.width(), board.height())
                    << QString::fromLatin1(tiles) << tpp << board << QSize(300, 300);
            }
        }
    }
    // Cells of other shapes, where columns and rows round differently, and
    // cells so small that the figure folds onto itself.
    const QList<QSize> cells = {{300, 450}, {450, 300}, {300, 20}, {20, 300}, {45, 45}, {30, 30}, {10, 300}, {300, 10}, {150, 30}};
    QList<QPair<const char *, double>> coarse = resolutions;
    coarse.append({"24 dpi", 60.0});
    for (const QSize &cell : cells) {
        for (const auto &[name, tpp] : coarse) {
            for (const QSize &board : {QSize(1, 2), QSize(2, 3), QSize(17, 9)}) {
                QTest::addRow("%dx%d-twip cells, %s, %dx%d", cell.width(), cell.height(), name, board.width(),
                              board.height())
                    << QStringLiteral("shipped") << tpp << board << cell;
            }
        }
    }
}

void TestBoardPainter::batchedMatchesCellByCell()
{
    QFETCH(QString, tiles);
    QFETCH(double, twipsPerPixel);
    QFETCH(QSize, board);
    QFETCH(QSize, cell);

    QTemporaryDir work;
    QVERIFY(work.isValid());
    const auto set = tilesOfKind(work, tiles);
    QVERIFY(set);

    RecordingField field;
    setRandomBoard(field, board, cell);
    if (board == QSize(100, 100)) {
        // The worst board for batching: no run of like cells lasts, and
        // every tile shows, each count from 0 to 8 on some opened cell.
        QSet<int> counts;
        for (int r = 0; r < 100; ++r)
            for (int c = 0; c < 100; ++c)
                if (field.cellCode(c, r) == MineField::CellOpen)
                    counts.insert(field.bombsAround(Integer(c), Integer(r)));
        QCOMPARE(counts.size(), 9);
    }

    const QSize size(qCeil(board.width() * cell.width() / twipsPerPixel) + 40,
                     qCeil(board.height() * cell.height() / twipsPerPixel) + 40);
    const QImage batched = paint(field, *set, twipsPerPixel, size, Way::Board);
    const QImage cellByCell = paint(field, *set, twipsPerPixel, size, Way::CellByCell);
    QCOMPARE(firstDifference(batched, cellByCell), QString());
}

void TestBoardPainter::partOfBoardMatchesWhole_data()
{
    QTest::addColumn<QString>("tiles");
    QTest::addColumn<double>("twipsPerPixel");
    QTest::addColumn<QRect>("area");

    const QList<QPair<const char *, QRect>> areas = {
        {"a rectangle across cell edges", QRect(33, 27, 95, 61)},
        {"one cell's own square", QRect(40, 40, 20, 20)},
        {"the row of pixels above a row, where its left edges reach", QRect(0, 59, 340, 1)},
        {"the column of a right edge", QRect(59, 0, 1, 180)},
        {"the bottom-right corner and past it", QRect(300, 150, 100, 100)},
        {"the whole board and more", QRect(-10, -10, 400, 250)},
        {"an area left of the board", QRect(-50, 0, 40, 100)},
        {"an area below the board", QRect(0, 200, 100, 30)},
    };
    const QList<QPair<const char *, double>> ways = {
        {"96 dpi (batched)", 15.0}, {"110 dpi (batched)", 1440.0 / 110}, {"48 dpi (cell by cell)", 30.0}};
    for (const char *tiles : {"shipped", "large", "reaching"})
        for (const auto &[way, tpp] : ways)
            for (const auto &[name, area] : areas)
                QTest::addRow("%s tiles, %s, %s", tiles, way, name) << QString::fromLatin1(tiles) << tpp << area;
}

// Painting part of the board gives, inside that part, the pixels of the whole
// board's paint, tiles reaching in from cells outside it included, and
// touches nothing outside it.
void TestBoardPainter::partOfBoardMatchesWhole()
{
    QFETCH(QString, tiles);
    QFETCH(double, twipsPerPixel);
    QFETCH(QRect, area);

    QTemporaryDir work;
    QVERIFY(work.isValid());
    const auto set = tilesOfKind(work, tiles);
    QVERIFY(set);
    RecordingField field;
    setBoard(field, randomRows(11u, QSize(17, 9)));

    const QSize size(360, 240);
    const QImage whole = paint(field, *set, twipsPerPixel, size);
    QImage part = canvas(size);
    {
        QPainter painter(&part);
        PaintBoard(painter, field, *set, twipsPerPixel, area);
    }
    QCOMPARE(firstDifference(part, partOfWhole(whole, area, canvas(size))), QString());
}

void TestBoardPainter::onBackgroundSetsTheWholeArea_data()
{
    QTest::addColumn<QString>("tiles");
    QTest::addColumn<double>("twipsPerPixel");
    QTest::addColumn<QSize>("board");
    QTest::addColumn<QSize>("cell");  // in twips
    QTest::addColumn<QRect>("area");

    const QList<QPair<const char *, QRect>> areas = {
        {"the whole picture", QRect(0, 0, 360, 240)},
        {"a rectangle across cell edges", QRect(33, 27, 95, 61)},
        {"the row of pixels above a row, where its left edges reach", QRect(0, 59, 340, 1)},
        {"the row of pixels of a row's bottom edge", QRect(5, 39, 300, 1)},
        {"the column of a right edge", QRect(59, 0, 1, 180)},
        {"the bottom-right corner and past it", QRect(300, 150, 100, 100)},
        {"an area reaching above and left of the board", QRect(-10, -10, 120, 90)},
        {"an area below the board", QRect(0, 200, 100, 30)},
    };
    const QList<QPair<const char *, double>> resolutions = {
        {"96 dpi", 15.0}, {"110 dpi", 1440.0 / 110}, {"120 dpi", 12.0}, {"48 dpi", 30.0}, {"192 dpi", 7.5}};
    for (const char *tiles : {"shipped", "large", "small", "mixed", "reaching"})
        for (const auto &[dpi, tpp] : resolutions)
            for (const auto &[name, area] : areas)
                QTest::addRow("%s tiles, %s, %s", tiles, dpi, name)
                    << QString::fromLatin1(tiles) << tpp << QSize(17, 9) << QSize(300, 300) << area;
    // Cells of other shapes: rows whose figures reach past their neighbours'
    // lines, or fold onto themselves.
    for (const QSize &cell : {QSize(300, 450), QSize(450, 300), QSize(300, 20), QSize(45, 45), QSize(150, 30)})
        for (const auto &[name, area] : areas)
            QTest::addRow("%dx%d-twip cells, 96 dpi, %s", cell.width(), cell.height(), name)
                << QStringLiteral("shipped") << 15.0 << QSize(17, 9) << cell << area;
    QTest::addRow("the worst 100x100 board, 96 dpi, the whole picture")
        << QStringLiteral("shipped") << 15.0 << QSize(100, 100) << QSize(300, 300) << QRect(0, 0, 2040, 2040);
    QTest::addRow("the worst 100x100 board, 96 dpi, a view scrolled into it")
        << QStringLiteral("shipped") << 15.0 << QSize(100, 100) << QSize(300, 300) << QRect(517, 903, 1263, 891);
}

// Painting on a background sets every pixel of the area, to the board's
// picture over that background, whatever the target held there before, and
// touches nothing outside the area.
void TestBoardPainter::onBackgroundSetsTheWholeArea()
{
    QFETCH(QString, tiles);
    QFETCH(double, twipsPerPixel);
    QFETCH(QSize, board);
    QFETCH(QSize, cell);
    QFETCH(QRect, area);

    QTemporaryDir work;
    QVERIFY(work.isValid());
    const auto set = tilesOfKind(work, tiles);
    QVERIFY(set);
    RecordingField field;
    setRandomBoard(field, board, cell);

    const QSize size = board.width() > 17 ? QSize(2040, 2040) : QSize(360, 240);
    const QImage whole = paint(field, *set, twipsPerPixel, size, Way::CellByCell);
    // A target holding something else everywhere: a pattern no cell draws.
    QImage target(size, QImage::Format_RGB32);
    for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width(); ++x)
            target.setPixel(x, y, (x + y) % 2 ? qRgb(255, 0, 255) : qRgb(0, 128, 64));
    const QImage expected = partOfWhole(whole, area, target);
    {
        QPainter painter(&target);
        PaintBoardOnBackground(painter, field, *set, twipsPerPixel, area, boardBackground());
    }
    QCOMPARE(firstDifference(target, expected), QString());
}

void TestBoardPainter::transformedPainter_data()
{
    QTest::addColumn<QTransform>("transform");

    QTest::newRow("moved by whole pixels") << QTransform::fromTranslate(7, 3);
    QTest::newRow("moved by half a pixel") << QTransform::fromTranslate(0.5, 0.5);
    QTest::newRow("scaled by 2") << QTransform::fromScale(2, 2);
    QTest::newRow("scaled by 1.5") << QTransform::fromScale(1.5, 1.5);
}

void TestBoardPainter::transformedPainter()
{
    QFETCH(QTransform, transform);

    RecordingField field;
    setBoard(field, {"O.BF.", "..OO.", "BF..O"});
    const QImage board = paint(field, m_shipped, 15.0, QSize(220, 130), Way::Board, transform);
    const QImage cellByCell = paint(field, m_shipped, 15.0, QSize(220, 130), Way::CellByCell, transform);
    QCOMPARE(firstDifference(board, cellByCell), QString());
}

void TestBoardPainter::overflowDrawsNothing()
{
    // 100 cells of 400 twips end beyond the 16-bit range: the error comes
    // before anything is drawn.
    RecordingField field;
    setBoard(field, {"O.B"});
    field.AreaWidth = 100;
    field.ButtonWidth = 400;
    QImage image = canvas(QSize(100, 40));
    {
        QPainter painter(&image);
        QVERIFY_THROWS_EXCEPTION(IntegerOverflow, PaintBoard(painter, field, m_shipped, 15.0));
    }
    QCOMPARE(firstDifference(image, canvas(QSize(100, 40))), QString());
}

QTEST_MAIN(TestBoardPainter)
#include "tst_boardpainter.moc"
