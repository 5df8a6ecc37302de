// SPDX-License-Identifier: GPL-3.0-or-later
#include "board/bmpfile.h"
#include "board/tileart.h"
#include "board/tileset.h"
#include "support/workdir.h"
#include "tilefixture.h"

#include <QBuffer>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QPainter>
#include <QProcess>
#include <QSet>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtEndian>
#include <QtTest>

#include <sys/stat.h>
#include <unistd.h>
#include <functional>

namespace {

using namespace tilefixture;

// Returns an empty array both for a file that cannot be opened and for one that holds nothing, so
// a caller comparing two results must first check that one of them is not empty.
QByteArray readAll(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

// The header of a 24-bit bitmap that claims the given size, without pixels.
QByteArray headerClaiming(qint32 width, qint32 height)
{
    QByteArray bytes = bmpfile::encode24(tileart::numberTile(1)).left(54);
    // Width sits at offset 18 and height at 22, both signed and little-endian. A negative height
    // is legal in BMP and means the rows are stored top-down.
    qToLittleEndian(width, bytes.data() + 18);
    qToLittleEndian(height, bytes.data() + 22);
    return bytes;
}

// Encodes a tile in memory as PNG, to be written later under a .bmp name. The picture itself is
// sound, so only its format can be the reason for a refusal.
QByteArray pngBytes()
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    tileart::numberTile(3).save(&buffer, "PNG");
    return bytes;
}

// Weighted brightness from 0 to 255 in integer arithmetic. The weights add up to 1000, so white
// gives exactly 255, and (255, 0, 255) gives 105315 / 1000 = 105.
int luminance(QRgb c)
{
    return (299 * qRed(c) + 587 * qGreen(c) + 114 * qBlue(c)) / 1000;
}

// Duplicates collapse in the set, so its size is the number of distinct colours. Two results can
// be subtracted to find what one picture adds to another.
QSet<QRgb> coloursOf(const QImage &image)
{
    QSet<QRgb> colours;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            colours.insert(image.pixel(x, y));
    return colours;
}

// Files under a folder, with their paths from it, in name order.
QStringList filesUnder(const QDir &folder)
{
    QStringList files;
    QDirIterator it(folder.path(), QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext())
        files << folder.relativeFilePath(it.next());
    // The directory iterator promises no order, so the list is sorted to let two folders be
    // compared entry by entry.
    files.sort();
    return files;
}

// The sizes of the desktop's icon theme that the game ships.
constexpr int IconSides[] = {16, 22, 24, 32, 48, 64, 128, 256};

} // namespace

// Checks how TileSet loads, names, reports and paints the board's pictures, and that the shipped
// image files match what the drawing code produces. A slot with a _data partner runs once per row
// of that table; the others run once. Each test fills its own TileSet, so no state passes between
// them, and those that damage or add files work in a temporary folder. QVERIFY and QCOMPARE leave
// the slot on failure, which is why later lines can index a list whose size was just checked.
class TestTileSet : public QObject
{
    Q_OBJECT

private slots:
    void generatorReproducesShippedFiles();
    void scalableIconShowsTheDrawnIcon();
    void shippedTilesLoad();
    void unreadableFile_data();
    void unreadableFile();
    void noImagesFolder();
    void folderNameThatIsNotUtf8();
    void otherBitmapKinds();
    void setIsFilledOnce();
    void failureMessage_data();
    void failureMessage();
    void lookup_data();
    void lookup();
    void paintTile_data();
    void paintTile();
};

// Runs the generator into an empty folder and compares the result with the shipped images, first
// as lists of relative names, then byte by byte. Changing the drawing code without regenerating
// the images, or editing an image by hand, makes it fail.
void TestTileSet::generatorReproducesShippedFiles()
{
#ifndef VORANDEL_MAKETILES
    QSKIP("the tile generator is not part of this build");
#else
    QTemporaryDir out;
    QVERIFY(out.isValid());
    QProcess tool;
    tool.start(QStringLiteral(VORANDEL_MAKETILES), {out.path()});
    // Also false when the program could not be started, so a wrong path stops the test here.
    QVERIFY(tool.waitForFinished(30000));
    // Checked before the exit code, which means nothing after a crash.
    QCOMPARE(tool.exitStatus(), QProcess::NormalExit);
    QCOMPARE(tool.exitCode(), 0);

    const QStringList written = filesUnder(QDir(out.path()));
    const QStringList shipped = filesUnder(shippedImages());
    // Comparing the whole lists catches a file that is on one side only, which the loop over the
    // written names would not notice for extra shipped files.
    QCOMPARE(written, shipped);
    QVERIFY(written.contains(QStringLiteral("icon.bmp")));
    QVERIFY(written.contains(QStringLiteral("hicolor/scalable/apps/vorandel.svg")));
    for (const QString &name : written) {
        const QByteArray generated = readAll(QDir(out.path()).filePath(name));
        // Without this check, two files that both failed to open would compare as equal empty
        // arrays.
        QVERIFY2(!generated.isEmpty(), qPrintable(name));
        QVERIFY2(generated == readAll(shippedImages().filePath(name)), qPrintable(name + " differs from Images/"));
    }
    // The icons are pictures the toolkit reads back at their sizes.
    QCOMPARE(QImage(shippedImages().filePath(QStringLiteral("icon.bmp"))).size(), QSize(20, 20));
    for (const int side : IconSides) {
        const QString name = QStringLiteral("hicolor/%1x%1/apps/vorandel.png").arg(side);
        QVERIFY2(written.contains(name), qPrintable(name));
        QCOMPARE(QImage(shippedImages().filePath(name)).size(), QSize(side, side));
        // Stored compressed: a quarter of the pixels' three bytes is far
        // more than the icon's flat colours need.
        const qint64 bytes = QFileInfo(shippedImages().filePath(name)).size();
        // For the 16-pixel icon the limit is 16 × 16 × 3 / 4 = 192 bytes, for the 256-pixel one
        // 49152.
        QVERIFY2(bytes < qint64(side) * side * 3 / 4, qPrintable(name + QStringLiteral(": %1 bytes").arg(bytes)));
    }
#endif
}

void TestTileSet::scalableIconShowsTheDrawnIcon()
{
    // Rendered by the library the desktops render icons with, the SVG shows
    // the picture drawn pixel by pixel: the shapes agree but for their edges.
    const QString renderer = QStandardPaths::findExecutable(QStringLiteral("rsvg-convert"));
    // A machine without the renderer fails the test instead of skipping it.
    QVERIFY2(!renderer.isEmpty(), "rsvg-convert manque : lancez tools/deps.sh");
    QTemporaryDir out;
    QVERIFY(out.isValid());
    const QString png = out.filePath(QStringLiteral("icon.png"));
    QProcess tool;
    tool.start(renderer, {QStringLiteral("-w"), QStringLiteral("256"), QStringLiteral("-h"), QStringLiteral("256"),
                          QStringLiteral("-o"), png,
                          shippedImages().filePath(QStringLiteral("hicolor/scalable/apps/vorandel.svg"))});
    QVERIFY(tool.waitForFinished(30000));
    QCOMPARE(tool.exitCode(), 0);
    const QImage rendered = QImage(png).convertToFormat(QImage::Format_RGB32);
    const QImage drawn = tileart::icon(256);
    // The loop reads both pictures at the same coordinates, so their sizes must agree first.
    QCOMPARE(rendered.size(), drawn.size());
    int differ = 0;
    for (int y = 0; y < drawn.height(); ++y)
        for (int x = 0; x < drawn.width(); ++x) {
            const QRgb a = rendered.pixel(x, y), b = drawn.pixel(x, y);
            // The comparison binds more loosely than the additions, so the three channel
            // differences are summed, tested against 72, and the true or false result adds 1 or 0.
            // A pixel off by 24 in each channel still passes; one more step in any channel counts
            // it.
            differ += qAbs(qRed(a) - qRed(b)) + qAbs(qGreen(a) - qGreen(b)) + qAbs(qBlue(a) - qBlue(b)) > 3 * 24;
        }
    // Edge pixels alone: about 2.5 % of the square.
    QVERIFY2(differ < drawn.width() * drawn.height() / 25, qPrintable(QString::number(differ)));
}

// Loads the shipped tiles and checks what a player relies on: a common size and format, digits
// that differ in colour from each other and from the background, and a bomb that is clearly dark.
void TestTileSet::shippedTilesLoad()
{
    TileSet tiles;
    for (int i = 0; i < TileSet::TileCount; ++i)
        QVERIFY(tiles.tileAt(i).isNull());  // nothing before LoadTiles
    const QList<TileSet::Failure> failures = tiles.LoadTiles(sourceDir());
    QVERIFY2(failures.isEmpty(), qPrintable(TileSet::failureMessage(failures, sourceDir())));

    for (int i = 0; i < TileSet::TileCount; ++i) {
        const QImage &tile = tiles.tileAt(i);
        QCOMPARE(tile.size(), QSize(20, 20));
        QCOMPARE(tile.format(), QImage::Format_RGB32);
    }
    // An opened cell without bombs around is flat: no ink on img_0.
    const QSet<QRgb> face = coloursOf(tiles.GetTile(QStringLiteral("img_0")));
    // A second colour is allowed besides the fill, and both are subtracted from the digit tiles
    // below.
    QVERIFY(face.size() <= 2);
    // Each digit adds exactly one ink colour of its own, well apart from the
    // face (the colour in the middle of img_0).
    const QRgb fill = tiles.GetTile(QStringLiteral("img_0")).pixel(10, 10);
    QSet<QRgb> inks;
    for (int n = 1; n <= 8; ++n) {
        // What remains after removing the colours of img_0 is the digit's own ink. A smoothed edge
        // would bring in extra shades and break the count of one.
        const QSet<QRgb> ink = coloursOf(tiles.tileAt(n)) - face;
        QCOMPARE(ink.size(), 1);
        // Dereferencing is valid because the set was just found to hold one element.
        const QRgb colour = *ink.begin();
        QVERIFY2(std::abs(luminance(colour) - luminance(fill)) >= 80, qPrintable(QString::number(n)));
        inks.insert(colour);
    }
    // The set drops repeats, so eight entries prove that no two digits share an ink.
    QCOMPARE(inks.size(), 8);
    // The bomb: a good part of the tile dark.
    int dark = 0;
    const QImage &bomb = tiles.GetTile(QStringLiteral("img_bomb"));
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 20; ++x)
            dark += luminance(bomb.pixel(x, y)) < 40 ? 1 : 0;
    // 60 of the tile's 400 pixels, or 15 %.
    QVERIFY(dark >= 60);
}

// Each row names a tile, the damage done to its file and the exact reason expected. The rows also
// fix which check wins when several could apply.
void TestTileSet::unreadableFile_data()
{
    QTest::addColumn<QString>("tile");
    QTest::addColumn<Setup>("setup");
    QTest::addColumn<QString>("reason");

    const QByteArray valid = bmpfile::encode24(tileart::numberTile(3));

    QTest::newRow("missing") << "img_3" << removing() << "fichier introuvable";
    QTest::newRow("missing bomb") << "img_bomb" << removing() << "fichier introuvable";
    // An empty file has its own message and is not reported as truncated.
    QTest::newRow("empty") << "img_3" << writing({}) << "fichier vide";
    QTest::newRow("half of the pixels") << "img_3" << writing(valid.left(valid.size() / 2)) << "fichier tronqué";
    QTest::newRow("one byte short") << "img_bomb" << writing(valid.left(valid.size() - 1)) << "fichier tronqué";
    QTest::newRow("header only") << "img_3" << writing(valid.left(54)) << "fichier tronqué";
    // The cut falls inside the width field, at bytes 18 to 21. The signature is still there, so
    // the file counts as a truncated bitmap and not as a foreign format.
    QTest::newRow("cut inside the header") << "img_3" << writing(valid.left(20)) << "fichier tronqué";
    QTest::newRow("png under a bmp name") << "img_3" << writing(pngBytes()) << "ce n'est pas une image BMP";
    // The text is only 14 bytes long, shorter than a header, yet the reason is the format: a wrong
    // signature takes precedence over a short length.
    QTest::newRow("text") << "img_8" << writing("not a picture\n") << "ce n'est pas une image BMP";
    // These files have no pixels either, so the expected message shows that the claimed size is
    // judged before the length of the data.
    QTest::newRow("huge") << "img_3" << writing(headerClaiming(100000, 100000))
                          << "image trop grande (100000 × 100000 pixels, au plus 2048 × 2048)";
    // 2049 is the first width past the limit of 2048, and the height of 1 leaves the width as the
    // sole cause.
    QTest::newRow("one pixel too wide") << "img_3" << writing(headerClaiming(2049, 1))
                                        << "image trop grande (2049 × 1 pixels, au plus 2048 × 2048)";
    // The sign only gives the row order, so the limit applies to the absolute height and the
    // message shows 5000.
    QTest::newRow("top-down, too tall") << "img_3" << writing(headerClaiming(1, -5000))
                                        << "image trop grande (1 × 5000 pixels, au plus 2048 × 2048)";
    QTest::newRow("zero width") << "img_3" << writing(headerClaiming(0, 20)) << "dimensions invalides";
    // Unlike a negative height, a negative width has no meaning in the format and is refused as
    // invalid.
    QTest::newRow("negative width") << "img_3" << writing(headerClaiming(-20, 20)) << "dimensions invalides";
    QTest::newRow("a folder") << "img_3" << folderInstead() << "ce n'est pas un fichier";
}

// Damages one tile in a folder of shipped ones, then checks that exactly one failure is reported,
// with its name, relative path and reason, and that the damage does not spread to the other tiles.
void TestTileSet::unreadableFile()
{
    QFETCH(QString, tile);
    QFETCH(Setup, setup);
    QFETCH(QString, reason);

    ShippedTileFolder work;
    QVERIFY(work.isReady());
    QVERIFY(setup(work.tile(tile)));

    TileSet tiles;
    const QList<TileSet::Failure> failures = tiles.LoadTiles(work.dir());
    QCOMPARE(failures.size(), 1);
    QCOMPARE(failures[0].tileName, tile);
    // The path starts at Images/ and uses the platform's separators, without the working directory
    // in front.
    QCOMPARE(failures[0].filePath, QDir::toNativeSeparators(QStringLiteral("Images/") + tile + QStringLiteral(".bmp")));
    QCOMPARE(failures[0].reason, reason);
    for (int i = 0; i < TileSet::TileCount; ++i)
        QVERIFY(!tiles.tileAt(i).isNull());  // the set is filled, the broken tile by its stand-in

    // The broken tile gives way to its stand-in; the others are the shipped ones.
    TileSet shipped;
    QVERIFY(shipped.LoadTiles(sourceDir()).isEmpty());
    const int broken = TileSet::tileIndex(tile);
    for (int i = 0; i < TileSet::TileCount; ++i) {
        const QImage &image = tiles.tileAt(i);
        QCOMPARE(image.size(), QSize(20, 20));
        if (i == broken)
            QCOMPARE(image, standIn(i));
        else
            QCOMPARE(image, shipped.tileAt(i));
    }
}

// With no images at all, loading still fills the whole set and reports one failure per tile, in
// the order of tileNames().
void TestTileSet::noImagesFolder()
{
    // The tiles are looked for in the working directory given, not next to
    // the program or in the source tree.
    QTemporaryDir work;
    QVERIFY(work.isValid());
    TileSet tiles;
    const QList<TileSet::Failure> failures = tiles.LoadTiles(QDir(work.path()));
    QCOMPARE(failures.size(), TileSet::TileCount);
    for (int i = 0; i < TileSet::TileCount; ++i) {
        QCOMPARE(failures[i].tileName, TileSet::tileNames()[i]);
        QCOMPARE(failures[i].reason, QStringLiteral("fichier introuvable"));
        QCOMPARE(tiles.tileAt(i), standIn(i));
    }
    // The stand-ins can be told apart, so a board stays readable.
    QSet<QByteArray> distinct;
    for (int i = 0; i < TileSet::TileCount; ++i) {
        const QImage &image = tiles.tileAt(i);
        // The raw pixels serve as the key in the set. At 32 bits per pixel the rows have no
        // padding, so the bytes compared are picture data only.
        distinct.insert(QByteArray(reinterpret_cast<const char *>(image.constBits()), image.sizeInBytes()));
    }
    QCOMPARE(distinct.size(), TileSet::TileCount);
}

void TestTileSet::folderNameThatIsNotUtf8()
{
    // The game's own working directory, whatever bytes its name is made of:
    // the tiles are named relative to it.
    const NativeNamedWorkDir odd(QByteArray("caf\xe9-\xff"));
    QVERIFY(odd.entered());
    // QDir() means the current directory, so the copy must come after the folder has been entered.
    QVERIFY(copyShippedTiles(QDir()));

    TileSet tiles;
    // Called without a folder, unlike in the other tests, to go through the default one.
    const QList<TileSet::Failure> failures = tiles.LoadTiles();
    // The condition in the message keeps it from indexing an empty list when all tiles load.
    QVERIFY2(failures.isEmpty(), failures.isEmpty() ? "" : qPrintable(failures[0].filePath + " : " + failures[0].reason));
    TileSet shipped;
    QVERIFY(shipped.LoadTiles(sourceDir()).isEmpty());
    for (int i = 0; i < TileSet::TileCount; ++i)
        QCOMPARE(tiles.tileAt(i), shipped.tileAt(i));
}

void TestTileSet::otherBitmapKinds()
{
    // Tiles are read with the loader's defaults: any size up to the limit,
    // any depth, and kept as opaque 32-bit pixels of the same colours.
    ShippedTileFolder work;
    QVERIFY(work.isReady());

    // A row of 30 pixels takes 90 bytes and is padded to 92, which 20-pixel tiles never need. The
    // odd pixel in the last corner, with three unequal channels, would expose skipped padding,
    // flipped rows or swapped red and blue.
    QImage wide(30, 12, QImage::Format_RGB32);
    wide.fill(qRgb(10, 200, 30));
    wide.setPixel(29, 11, qRgb(250, 1, 2));
    QVERIFY(writeAll(work.tile(QStringLiteral("img_2")), bmpfile::encode24(wide)));

    QImage indexed(20, 20, QImage::Format_Indexed8);
    // The table comes before the pixels, because setPixel on an indexed image takes an index that
    // must already exist in it.
    indexed.setColorTable({qRgb(1, 2, 3), qRgb(200, 100, 50)});
    indexed.fill(0);
    indexed.setPixel(4, 5, 1);
    // Written by Qt's own BMP encoder, which stores a palette, where encode24 stores 24-bit
    // pixels.
    QVERIFY(indexed.save(work.tile(QStringLiteral("img_5")), "BMP"));

    TileSet tiles;
    QVERIFY(tiles.LoadTiles(work.dir()).isEmpty());
    const QImage &two = tiles.GetTile(QStringLiteral("img_2"));
    QCOMPARE(two.format(), QImage::Format_RGB32);
    QCOMPARE(two, wide);
    const QImage &five = tiles.GetTile(QStringLiteral("img_5"));
    QCOMPARE(five.format(), QImage::Format_RGB32);
    QCOMPARE(five.pixel(0, 0), qRgb(1, 2, 3));
    QCOMPARE(five.pixel(4, 5), qRgb(200, 100, 50));
}

// The first load finds nothing and settles the set. A second call, made once valid files are in
// place, must report the same number of failures and leave the replacement pictures alone.
void TestTileSet::setIsFilledOnce()
{
    // Files that appear after the first load change nothing.
    QTemporaryDir work;
    QVERIFY(work.isValid());
    const QDir dir(work.path());
    TileSet tiles;
    QCOMPARE(tiles.LoadTiles(dir).size(), TileSet::TileCount);
    QVERIFY(copyShippedTiles(dir));
    QCOMPARE(tiles.LoadTiles(dir).size(), TileSet::TileCount);
    QCOMPARE(tiles.GetTile(QStringLiteral("img_4")), tileart::standInNumber(4));
}

void TestTileSet::failureMessage_data()
{
    QTest::addColumn<QList<TileSet::Failure>>("failures");
    QTest::addColumn<QString>("expected");

    // Built the way the message is expected to show it, so the comparison also holds where an
    // absolute path gains a drive letter or other separators.
    const QString dir = QDir::toNativeSeparators(QDir(QStringLiteral("/tmp/partie")).absolutePath());
    const QString img3 = QDir::toNativeSeparators(QStringLiteral("Images/img_3.bmp"));
    const QString bomb = QDir::toNativeSeparators(QStringLiteral("Images/img_bomb.bmp"));

    // No failures give an empty text, without the line about the working directory.
    QTest::newRow("none") << QList<TileSet::Failure>{} << QString();
    QTest::newRow("one") << QList<TileSet::Failure>{{"img_3", img3, "fichier introuvable"}}
                         << "Impossible de lire l'image « " + img3 + " » : fichier introuvable.\n"
                                "Dossier de travail : " + dir + "\n"
                                "Une image de remplacement est utilisée.";
    // Each failure has its own line, in list order; the folder is named once, and the closing
    // sentence turns plural.
    QTest::newRow("two") << QList<TileSet::Failure>{{"img_3", img3, "fichier vide"}, {"img_bomb", bomb, "fichier tronqué"}}
                         << "Impossible de lire l'image « " + img3 + " » : fichier vide.\n"
                                "Impossible de lire l'image « " + bomb + " » : fichier tronqué.\n"
                                "Dossier de travail : " + dir + "\n"
                                "Des images de remplacement sont utilisées.";
}

void TestTileSet::failureMessage()
{
    QFETCH(QList<TileSet::Failure>, failures);
    QFETCH(QString, expected);
    QCOMPARE(TileSet::failureMessage(failures, QDir(QStringLiteral("/tmp/partie"))), expected);
}

void TestTileSet::lookup_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("index");

    QTest::newRow("img_0") << "img_0" << 0;
    QTest::newRow("img_3") << "img_3" << 3;
    QTest::newRow("img_8") << "img_8" << 8;
    QTest::newRow("img_bomb") << "img_bomb" << int(TileSet::BombTile);
    // The rows from here on are near misses, each expected to give -1. Several, such as 03, a
    // blank before or after the 3, and -1, would pass if the suffix were simply parsed as a
    // number, so names have to match exactly.
    QTest::newRow("nine") << "img_9" << -1;
    QTest::newRow("leading zero") << "img_03" << -1;
    QTest::newRow("blank") << "img_ 3" << -1;
    QTest::newRow("trailing blank") << "img_3 " << -1;
    QTest::newRow("capitals") << "IMG_3" << -1;
    QTest::newRow("prefix only") << "img_" << -1;
    QTest::newRow("empty") << "" << -1;
    QTest::newRow("longer bomb") << "img_bombs" << -1;
    QTest::newRow("minus") << "img_-1" << -1;
}

// Checks the name in both directions, from name to index and back, and that GetTile returns a null
// image for an unknown name, before loading as well as after.
void TestTileSet::lookup()
{
    QFETCH(QString, name);
    QFETCH(int, index);
    QCOMPARE(TileSet::tileIndex(name), index);

    TileSet tiles;
    QVERIFY(tiles.GetTile(name).isNull());  // nothing before the set is filled
    QVERIFY(tiles.LoadTiles(sourceDir()).isEmpty());
    const QImage &image = tiles.GetTile(name);
    if (index < 0) {
        QVERIFY(image.isNull());
    } else {
        QCOMPARE(TileSet::tileNames()[index], name);
        // The expected picture is read by Qt directly, so the loader is compared with an
        // independent reader.
        const QImage file(shippedImages().filePath(name + QStringLiteral(".bmp")));
        QCOMPARE(image, file.convertToFormat(QImage::Format_RGB32));
    }
}

void TestTileSet::paintTile_data()
{
    QTest::addColumn<double>("twipsPerPixel");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QPointF>("twips");
    QTest::addColumn<QPoint>("pixel");

    // A twip is 1/1440 inch, so 96 dpi gives 1440 / 96 = 15 twips per pixel, and the next row's
    // (600, 300) lands on pixel (40, 20).
    QTest::newRow("96 dpi origin") << 15.0 << "img_1" << QPointF(0, 0) << QPoint(0, 0);
    QTest::newRow("96 dpi cell (2, 1)") << 15.0 << "img_bomb" << QPointF(600, 300) << QPoint(40, 20);
    QTest::newRow("144 dpi cell (1, 2)") << 10.0 << "img_8" << QPointF(300, 600) << QPoint(30, 60);
    // 306 / 12 = 25.5 and 318 / 12 = 26.5 must become 26 and 27. Truncating would give 25 and 26,
    // and rounding halves to even would give 26 twice.
    QTest::newRow("120 dpi, rounded") << 12.0 << "img_5" << QPointF(306, 318) << QPoint(26, 27);
}

// Paints one tile on a canvas of a single colour and compares all 10000 pixels, so a shift, a
// scaling, a blended edge or a stray mark shows up. The lowest tile ends at row 79, so none of
// them is clipped.
void TestTileSet::paintTile()
{
    QFETCH(double, twipsPerPixel);
    QFETCH(QString, name);
    QFETCH(QPointF, twips);
    QFETCH(QPoint, pixel);

    TileSet tiles;
    QVERIFY(tiles.LoadTiles(sourceDir()).isEmpty());
    const QImage &tile = tiles.GetTile(name);

    const QRgb under = qRgb(255, 0, 255);
    QImage canvas(100, 100, QImage::Format_RGB32);
    canvas.fill(under);
    {
        // The inner block destroys the painter, and so ends the painting, before the canvas is
        // read.
        QPainter painter(&canvas);
        tiles.PaintTile(painter, name, static_cast<Single>(twips.x()), static_cast<Single>(twips.y()), twipsPerPixel);
        tiles.PaintTile(painter, QStringLiteral("img_9"), 0, 0, twipsPerPixel);  // no such tile: nothing
    }
    // Natural size, pixels as they are, nothing else touched.
    const QRect placed(pixel, tile.size());
    for (int y = 0; y < canvas.height(); ++y) {
        for (int x = 0; x < canvas.width(); ++x) {
            // Inside the placed rectangle, canvas coordinates are moved back to the tile's own
            // origin; elsewhere the fill colour must have survived.
            const QRgb expected = placed.contains(x, y) ? tile.pixel(x - pixel.x(), y - pixel.y()) : under;
            if (canvas.pixel(x, y) != expected)
                QFAIL(qPrintable(QStringLiteral("pixel (%1, %2)").arg(x).arg(y)));
        }
    }
}

// Supplies main() with the application object and runs the slots. The .moc include after it is
// needed because the Q_OBJECT class is declared in a .cpp file.
QTEST_MAIN(TestTileSet)
#include "tst_tileset.moc"
