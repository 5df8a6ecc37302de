// SPDX-License-Identifier: GPL-3.0-or-later
// Tile files of every odd kind: each one is either drawn as it is or reported
// and replaced, never a crash; and a main window started among such files
// paints a whole board with opened and marked cells.

#include "board/bmpfile.h"
#include "board/boardpainter.h"
#include "board/tileart.h"
#include "board/tileset.h"
#include "support/scripted.h"
#include "support/workdir.h"
#include "tilefixture.h"
#include "window/boardarea.h"
#include "window/vorandelform.h"

#include <QDir>
#include <QFile>
#include <QPainter>
#include <QtEndian>
#include <QtTest>

#include <cstring>
#include <functional>
#include <memory>
#include <optional>
#include <sys/fsuid.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using namespace tilefixture;

// While it lives, the files of this thread are opened with the rights of an
// ordinary user (nobody) when the tests run as root, for whom every file is
// readable; otherwise it changes nothing.
class FileRightsOfAnOrdinaryUser
{
public:
    // Asks once, at the start, whether the process is root and keeps the answer, so that the
    // destructor undoes just what was done here.
    FileRightsOfAnOrdinaryUser() : m_dropped(::geteuid() == 0)
    {
        // With the file user away from 0, Linux also takes away root's power to pass over
        // permission bits; without that, a mode such as 0200 would refuse nothing.
        if (m_dropped) {
            ::setfsgid(65534);
            ::setfsuid(65534);
        }
    }
    ~FileRightsOfAnOrdinaryUser()
    {
        // Goes back to user and group 0, which fits the case tested in the constructor: an
        // effective user of 0. Files opened afterwards have root's rights again.
        if (m_dropped) {
            ::setfsuid(0);
            ::setfsgid(0);
        }
    }
    // A copy would give the rights back when the first of the two objects dies, while the other
    // still counts on them being dropped.
    FileRightsOfAnOrdinaryUser(const FileRightsOfAnOrdinaryUser &) = delete;
    FileRightsOfAnOrdinaryUser &operator=(const FileRightsOfAnOrdinaryUser &) = delete;

    // Whether the rights were really dropped: the system tells the previous
    // file user on each call, so a second call shows the first one held.
    static bool inForce()
    {
        // No user has the number -1, so this call changes nothing and just returns the file user
        // in force.
        const int current = ::setfsuid(-1);
        // A process that is not root is an ordinary user already. For root the answer must be
        // 65534; anything else means that the constructor's calls were refused, as may happen in a
        // restricted container.
        return ::geteuid() != 0 || current == 65534;
    }

private:
    // True if the constructor found root, even if the system then refused the change; inForce()
    // tells whether it held.
    bool m_dropped;
};

// Appends the two bytes lowest first whatever the machine's own order: 0x0102 becomes 02 01. The
// length is given to append() because either byte may be zero.
void put16(QByteArray &out, quint16 v)
{
    char b[2];
    qToLittleEndian(v, b);
    out.append(b, 2);
}

// Same as put16() for four bytes. Negative sizes arrive here cast to unsigned and keep their bits:
// a height of -2 becomes FE FF FF FF.
void put32(QByteArray &out, quint32 v)
{
    char b[4];
    qToLittleEndian(v, b);
    out.append(b, 4);
}

// The parts of a bitmap file, each of which a case may set to anything.
struct Bitmap
{
    qint32 width = 1;
    // A negative height announces rows stored from the top down; the pixels must then be built
    // with topDown set, as plain24() does.
    qint32 height = 1;
    quint16 planes = 1;
    quint16 bitsPerPixel = 24;
    // 0 is plain pixels, 1 and 2 are run-length coding for 8 and 4 bits, and 3 means that the
    // masks tell where each channel lies.
    quint32 compression = 0;
    quint32 infoSize = 40;          // 12 (old OS/2 header), 40, 108 or 124
    QList<quint32> masks;           // after a 40-byte header, or inside a longer one
    QList<QRgb> palette;
    std::optional<quint32> coloursUsed;  // by default the palette's length
    std::optional<quint32> pixelOffset;  // by default right after the palette
    // Written as they are, with no check against width, height or depth; this is how a case makes
    // a file too short for its picture.
    QByteArray pixels;

    // Builds the info header, masks and palette first, because the file header in front of them
    // needs their length for the pixel offset. For a plain 24-bit picture the offset is 14 + 40 =
    // 54, and with the 12-byte header 14 + 12 = 26.
    QByteArray bytes() const
    {
        QByteArray info;
        // The old header has 16-bit sizes, so the casts cut width and height to their low halves.
        // It has no place for compression, masks or a colour count, and those fields are left out.
        if (infoSize == 12) {
            put32(info, 12);
            put16(info, static_cast<quint16>(width));
            put16(info, static_cast<quint16>(height));
            put16(info, planes);
            put16(info, bitsPerPixel);
        } else {
            put32(info, infoSize);
            put32(info, static_cast<quint32>(width));
            put32(info, static_cast<quint32>(height));
            put16(info, planes);
            put16(info, bitsPerPixel);
            put32(info, compression);
            put32(info, static_cast<quint32>(pixels.size()));
            put32(info, 3780);
            put32(info, 3780);
            // The count in the header may differ from the entries really written below, which is
            // what the cases with false palette sizes use.
            put32(info, coloursUsed.value_or(static_cast<quint32>(palette.size())));
            put32(info, 0);
            if (infoSize > 40 && infoSize <= 124) {  // a longer size is a lie: the fields stop at 40 bytes
                // Four masks, the last one for alpha, end at byte 56; one that is not given is
                // written as 0. The loop further down then fills up with zeros to the announced
                // size.
                for (int i = 0; i < 4; ++i)
                    put32(info, i < masks.size() ? masks[i] : 0);
                put32(info, 0x73524742);  // "sRGB"
                while (info.size() < qsizetype(infoSize))
                    info.append('\0');
            } else {
                // Masks behind a 40-byte header are not part of its size, but they are part of
                // info and so count in the offset: three masks give 14 + 40 + 12 = 66.
                for (quint32 mask : masks)
                    put32(info, mask);
            }
        }
        // Entries are stored blue, green, red, followed by an unused byte except under the old
        // header, where an entry has three bytes.
        for (QRgb c : palette) {
            info.append(static_cast<char>(qBlue(c)));
            info.append(static_cast<char>(qGreen(c)));
            info.append(static_cast<char>(qRed(c)));
            if (infoSize != 12)
                info.append('\0');
        }
        QByteArray out("BM");
        // A given offset replaces the computed one in the header alone; the pixels still follow
        // the palette directly.
        const quint32 offset = pixelOffset.value_or(14 + static_cast<quint32>(info.size()));
        // The total size stays true for the bytes written, even when other fields are false.
        put32(out, static_cast<quint32>(14 + info.size() + pixels.size()));
        put32(out, 0);
        put32(out, offset);
        return out + info + pixels;
    }
};

// Rows of pixels from a function of (x, y) giving the row's bytes, bottom row
// first (or top row first for a top-down file), each padded to four bytes.
QByteArray rows(int height, bool topDown, const std::function<QByteArray(int y)> &rowBytes)
{
    QByteArray out;
    for (int i = 0; i < height; ++i) {
        // i counts rows in the file, y rows in the picture. With three rows bottom first, i = 0
        // asks for y = 2.
        const int y = topDown ? i : height - 1 - i;
        QByteArray row = rowBytes(y);
        // Five 24-bit pixels make 15 bytes and get one more; a row whose length is already a
        // multiple of four gets none.
        while (row.size() % 4)
            row.append('\0');
        out += row;
    }
    return out;
}

// Builds the expected picture straight from a formula, without going through the file bytes, so
// that a mistake in reading cannot hide in both.
QImage picture(int width, int height, const std::function<QRgb(int x, int y)> &colour)
{
    QImage image(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.setPixel(x, y, colour(x, y));
    return image;
}

// The three bytes in the order in which a 24-bit pixel lies in the file.
QByteArray bgr(QRgb c)
{
    QByteArray b;
    b.append(static_cast<char>(qBlue(c)));
    b.append(static_cast<char>(qGreen(c)));
    b.append(static_cast<char>(qRed(c)));
    return b;
}

// The red part differs in each entry (0, 16, ... 240), so a wrong index always shows as a wrong
// colour.
const QList<QRgb> Sixteen = [] {
    QList<QRgb> colours;
    for (int i = 0; i < 16; ++i)
        colours << qRgb(i * 16, 255 - i * 16, (i * 37) % 256);
    return colours;
}();

// A 24-bit picture with a gradient, as a file with the given header size and
// row order.
QImage gradient(int width, int height)
{
    // The three channels change differently along x and y, so swapped channels, mirrored rows or a
    // shifted row do not pass unnoticed. Each wraps at 256: at x = 7 red is 280 % 256 = 24.
    return picture(width, height, [](int x, int y) { return qRgb((x * 40) % 256, (y * 60) % 256, (x * y * 7) % 256); });
}

// The sign of the height and the order of the rows both follow topDown and must agree, or the
// picture would come out upside down. The image itself is then the expected result.
Bitmap plain24(const QImage &image, bool topDown = false, quint32 infoSize = 40)
{
    Bitmap b;
    b.width = image.width();
    b.height = topDown ? -image.height() : image.height();
    b.infoSize = infoSize;
    b.pixels = rows(image.height(), topDown, [&](int y) {
        QByteArray row;
        for (int x = 0; x < image.width(); ++x)
            row += bgr(image.pixel(x, y));
        return row;
    });
    return b;
}

// Colours of 5 and 6 bits kept to their extremes: 0, and 255 give or take
// the bits a 16-bit pixel has not got.
QRgb extreme(int x, int y)
{
    // Each row starts two colours further than the one above, so neither a shifted row nor a
    // swapped one matches.
    static const QRgb colours[] = {qRgb(0, 0, 0), qRgb(255, 0, 0), qRgb(0, 255, 0), qRgb(0, 0, 255), qRgb(255, 255, 255)};
    return colours[(x + 2 * y) % 5];
}

// Compares channel by channel and leaves alpha out. With a tolerance of 0 the colours must be
// equal.
bool close(QRgb a, QRgb b, int tolerance)
{
    return std::abs(qRed(a) - qRed(b)) <= tolerance && std::abs(qGreen(a) - qGreen(b)) <= tolerance
           && std::abs(qBlue(a) - qBlue(b)) <= tolerance;
}

// Drawn demands the given pixels, Reported a failure with the given reason. Either accepts both
// outcomes, but oddFile() still checks that the result is well formed.
enum class Expect { Drawn, Reported, Either };

} // namespace

// This macro has to stand outside any namespace, which is why the unnamed one is closed before it.
// It lets the type be a column of test data.
Q_DECLARE_METATYPE(Expect)
// Tile name -> what to put under its file name.
struct TileFiles
{
    // Each Setup gets the path of its tile file and returns whether it could put its content
    // there. Tiles without an entry keep their shipped file.
    QMap<QString, Setup> byName;
};
// The map sits in a struct because QMap<QString, Setup> holds a comma, which the macro would take
// for the start of a second argument.
Q_DECLARE_METATYPE(TileFiles)

class TestTileStress : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls each _data slot first and then runs the slot of the same name once for each
    // row added there.
    void oddFile_data();
    void oddFile();
    void windowAmongBrokenTiles_data();
    void windowAmongBrokenTiles();
    void folderThatCannotBeHadGivesItsReason_data();
    void folderThatCannotBeHadGivesItsReason();
};

// Each row says what to put in the place of img_3 and which outcome oddFile() has to accept.
void TestTileStress::oddFile_data()
{
    QTest::addColumn<Setup>("setup");
    QTest::addColumn<Expect>("expect");
    QTest::addColumn<QImage>("picture");   // for Drawn: the exact pixels
    QTest::addColumn<QString>("reason");   // for Reported
    QTest::addColumn<int>("tolerance");    // for Drawn: how far each channel may be off

    // The file's bytes are made when the row is added, so the blocks below may go on changing one
    // Bitmap without touching the rows already there.
    const auto drawn = [&](const char *name, const Bitmap &b, const QImage &expected, int tolerance = 0) {
        QTest::newRow(name) << writing(b.bytes()) << Expect::Drawn << expected << QString() << tolerance;
    };
    // The picture and the reason stay empty, since oddFile() looks at neither for these rows.
    const auto either = [&](const char *name, const Bitmap &b) {
        QTest::newRow(name) << writing(b.bytes()) << Expect::Either << QImage() << QString() << 0;
    };
    // Takes a Setup and not a Bitmap, because some of these cases are pipes, links or other things
    // that are not written as bitmaps.
    const auto reported = [&](const char *name, const Setup &setup, const QString &reason) {
        QTest::newRow(name) << setup << Expect::Reported << QImage() << reason << 0;
    };

    // Depths with a palette.
    {
        const QList<QRgb> two{qRgb(10, 20, 30), qRgb(200, 150, 100)};
        Bitmap b;
        b.width = 13;
        b.height = 3;
        b.bitsPerPixel = 1;
        b.palette = two;
        b.pixels = rows(3, false, [](int y) {
            QByteArray row(2, '\0');
            // The leftmost pixel is the highest bit: x = 9 goes to byte 1 as 0x80 >> 1 = 0x40.
            // Thirteen pixels fill two bytes, which rows() pads to four.
            for (int x = 0; x < 13; ++x)
                if ((x + y) % 3 == 0)
                    row[x / 8] = static_cast<char>(row[x / 8] | (0x80 >> (x % 8)));
            return row;
        });
        drawn("1 bit", b, picture(13, 3, [&](int x, int y) { return two[(x + y) % 3 == 0 ? 1 : 0]; }));
    }
    {
        Bitmap b;
        b.width = 5;
        b.height = 2;
        b.bitsPerPixel = 4;
        b.palette = Sixteen;
        b.pixels = rows(2, false, [](int y) {
            QByteArray row(3, '\0');
            // Two pixels share a byte, the left one in the upper half. For y = 0 the indexes 0, 5,
            // 10, 15, 4 become 05 AF 40.
            for (int x = 0; x < 5; ++x) {
                const int index = (x * 5 + y * 3) % 16;
                row[x / 2] = static_cast<char>(row[x / 2] | (x % 2 ? index : index << 4));
            }
            return row;
        });
        drawn("4 bits", b, picture(5, 2, [](int x, int y) { return Sixteen[(x * 5 + y * 3) % 16]; }));
    }
    {
        const QList<QRgb> three{qRgb(1, 2, 3), qRgb(250, 0, 10), qRgb(9, 200, 90)};
        Bitmap b;
        b.width = 3;
        b.height = 3;
        b.bitsPerPixel = 8;
        // Three entries where 8 bits could address 256: the count in the header is 3, and the
        // pixels start at 14 + 40 + 12 = 66.
        b.palette = three;
        b.pixels = rows(3, false, [](int y) {
            QByteArray row;
            for (int x = 0; x < 3; ++x)
                row.append(static_cast<char>((x + 2 * y) % 3));
            return row;
        });
        drawn("8 bits, short palette", b, picture(3, 3, [&](int x, int y) { return three[(x + 2 * y) % 3]; }));
    }
    // Depths without a palette.
    {
        Bitmap b;
        b.width = 5;
        b.height = 3;
        b.bitsPerPixel = 16;
        b.pixels = rows(3, false, [](int y) {
            QByteArray row;
            for (int x = 0; x < 5; ++x) {
                const QRgb c = extreme(x, y);
                // Five bits for each channel, with red on top: 255 >> 3 is 31, and 31 << 10 is
                // 0x7C00. The highest bit stays 0.
                put16(row, static_cast<quint16>((qRed(c) >> 3) << 10 | (qGreen(c) >> 3) << 5 | qBlue(c) >> 3));
            }
            return row;
        });
        // 255 keeps only its upper five bits, 248, so a reader that fills the missing bits with
        // zeros is off by 7.
        drawn("16 bits, 5-5-5", b, picture(5, 3, extreme), 7);
        b.compression = 3;
        b.masks = {0xF800, 0x07E0, 0x001F};
        b.pixels = rows(3, false, [](int y) {
            QByteArray row;
            for (int x = 0; x < 5; ++x) {
                const QRgb c = extreme(x, y);
                // Green has six bits here, so it loses two and not three: 255 >> 2 is 63, and 63
                // << 5 is 0x07E0, the green mask.
                put16(row, static_cast<quint16>((qRed(c) >> 3) << 11 | (qGreen(c) >> 2) << 5 | qBlue(c) >> 3));
            }
            return row;
        });
        drawn("16 bits, 5-6-5 bit fields", b, picture(5, 3, extreme), 7);
        // The pixels stay as they were; only the masks go bad. An empty mask has no lowest bit
        // from which a shift could be worked out.
        b.masks = {0, 0, 0};
        either("16 bits, empty bit fields", b);
        b.masks = {0xFFFF, 0xFFFF, 0xFFFF};
        either("16 bits, overlapping bit fields", b);
    }
    {
        const QImage image = gradient(4, 3);
        Bitmap b;
        b.width = 4;
        b.height = 3;
        b.bitsPerPixel = 32;
        // The fourth byte is 0 and 255 by turns, while the expected picture shows no trace of it:
        // it must not be taken for transparency.
        b.pixels = rows(3, false, [&](int y) {
            QByteArray row;
            for (int x = 0; x < 4; ++x)
                row += bgr(image.pixel(x, y)) + QByteArray(1, x % 2 ? '\xff' : '\0');
            return row;
        });
        drawn("32 bits", b, image);
        b.compression = 3;
        // The red mask now picks the first byte of a pixel, where bgr() has put the blue, so the
        // expected picture has the two exchanged.
        b.masks = {0x000000FF, 0x0000FF00, 0x00FF0000};  // red and blue swapped
        drawn("32 bits, swapped bit fields", b, picture(4, 3, [&](int x, int y) {
                  const QRgb c = image.pixel(x, y);
                  return qRgb(qBlue(c), qGreen(c), qRed(c));
              }));
        b.masks = {0, 0, 0};
        either("32 bits, empty bit fields", b);
        b.masks = {0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF};
        either("32 bits, full bit fields", b);
    }
    // Other headers and row orders.
    drawn("top-down rows", plain24(gradient(7, 5), true), gradient(7, 5));
    drawn("old OS/2 header", plain24(gradient(6, 4), false, 12), gradient(6, 4));
    // Compression stays 0 here, and the masks inside the long header are written as zeros, so they
    // must not be applied to the pixels.
    drawn("version 5 header", plain24(gradient(6, 4), false, 124), gradient(6, 4));
    // The limit itself still belongs to the accepted sizes.
    drawn("largest accepted", plain24(gradient(TileSet::MaxSide, TileSet::MaxSide)),
          gradient(TileSet::MaxSide, TileSet::MaxSide));

    // Run-length coded pixels.
    const QList<QRgb> four{qRgb(0, 0, 0), qRgb(255, 0, 0), qRgb(0, 255, 0), qRgb(0, 0, 255)};
    {
        Bitmap b;
        b.width = 4;
        b.height = 2;
        b.bitsPerPixel = 8;
        b.compression = 1;
        b.palette = four;
        // Bottom row: four of colour 1. Top row: 2, 3, 0 as they are, one 2.
        b.pixels = QByteArray::fromHex("0401" "0000" "0003020300" "00" "0102" "0001");
        // In the stream above, 00 03 announces three indexes as they are, and the 00 after them
        // pads that run to an even length. 00 00 ends a row and 00 01 the picture. The first row
        // of the stream is the bottom one, y = 1.
        const int top[] = {2, 3, 0, 2};
        drawn("run-length, 8 bits", b, picture(4, 2, [&](int x, int y) { return four[y == 1 ? 1 : top[x]]; }));

        // The handful of bytes from the case before now stands for a picture of over four million
        // pixels.
        b.width = 2048;
        b.height = 2048;
        either("run-length, huge size, few bytes", b);
        b.width = 4;
        b.height = 2;
        // 00 02 7F 7F moves 127 columns and 127 rows on in a picture of 4 by 2. After the run of
        // 255 pixels, 00 FF asks for 255 literal ones with two bytes left.
        b.pixels = QByteArray::fromHex("00027f7f" "ff01" "00ff" "0001");  // jump far out, then a long run
        either("run-length, jump out of the picture", b);
        b.pixels = QByteArray::fromHex("00ff0102");  // a literal run longer than the file
        either("run-length, cut short", b);
        b.pixels = QByteArray::fromHex("0401" "0000");
        // The format has no top-down order for run-length pixels, so the negative height
        // contradicts the compression.
        b.height = -2;
        either("run-length, top-down", b);
        b.height = 2;
        b.bitsPerPixel = 4;
        b.compression = 2;
        b.palette = Sixteen;
        // In the 4-bit coding a run alternates between the two halves of its byte: 04 12 gives 1 2
        // 1 2 for the bottom row, and 04 21 gives 2 1 2 1 above it.
        b.pixels = QByteArray::fromHex("0412" "0000" "0421" "0001");
        drawn("run-length, 4 bits", b, picture(4, 2, [](int x, int y) { return Sixteen[(x % 2 == 0) == (y == 1) ? 1 : 2]; }));
        b.pixels = QByteArray::fromHex("00ff1212");
        either("run-length 4, cut short", b);
    }
    {
        // Pixels a run-length picture never sets take its colour 0.
        Bitmap b;
        b.width = 8;
        b.height = 8;
        b.bitsPerPixel = 8;
        b.compression = 1;
        // Colour 0 is no black, which is what any index past the palette gives.
        const QList<QRgb> base{qRgb(40, 80, 120), qRgb(255, 0, 0), qRgb(0, 255, 0), qRgb(0, 0, 255)};
        b.palette = base;
        // Expects colour 2 at the listed points and colour 0 everywhere else, in picture
        // coordinates with y = 0 at the top.
        const auto only = [base](const QSet<QPoint> &set) {
            return picture(8, 8, [set, base](int x, int y) { return base[set.contains(QPoint(x, y)) ? 2 : 0]; });
        };
        // Rows are counted from the bottom: file row 0 is picture row 7.
        b.pixels = QByteArray::fromHex("0202" "00020302" "0102" "0001");  // two, a jump, one
        // After two pixels the position is (2, 7); the jump of three to the right and two up leads
        // to (5, 5), where the single pixel goes.
        drawn("run-length, a jump", b, only({{0, 7}, {1, 7}, {5, 5}}));
        b.pixels = QByteArray::fromHex("0302" "0000" "0102" "0000" "0001");  // lines ended early
        drawn("run-length, lines ended early", b, only({{0, 7}, {1, 7}, {2, 7}, {0, 6}}));
        // A run of ten in a row of eight: the two pixels too many are dropped and do not wrap to
        // the next row.
        b.pixels = QByteArray::fromHex("0a02" "0001");  // past the end of the line, then the end
        drawn("run-length, picture ended early", b, only({{0, 7}, {1, 7}, {2, 7}, {3, 7}, {4, 7}, {5, 7}, {6, 7}, {7, 7}}));
        // What was read before the bytes ran out is kept, so this file counts as drawn and not as
        // cut off.
        b.pixels = QByteArray::fromHex("0502");  // the file stops
        drawn("run-length, no end mark", b, only({{0, 7}, {1, 7}, {2, 7}, {3, 7}, {4, 7}}));
        b.bitsPerPixel = 4;
        b.compression = 2;
        b.pixels = QByteArray::fromHex("0322" "0001");
        drawn("run-length 4, picture ended early", b, only({{0, 7}, {1, 7}, {2, 7}}));
    }

    // Headers that lie.
    {
        Bitmap b = plain24(gradient(3, 3));
        // Each field gets its good value back before the next one is spoiled, so a row never
        // carries two faults.
        b.bitsPerPixel = 0;
        either("no depth", b);
        b.bitsPerPixel = 7;
        either("7 bits", b);
        b.bitsPerPixel = 64;
        either("64 bits", b);
        b.bitsPerPixel = 24;
        b.planes = 0;
        either("no planes", b);
        b.planes = 1;
        b.compression = 4;
        either("JPEG inside", b);
        b.compression = 5;
        either("PNG inside", b);
        b.compression = 99;
        either("unknown compression", b);
        b.compression = 0;
        b.pixelOffset = 0;
        either("pixels inside the header", b);
        // Far beyond the real length of the file, so the reason expected is that of a truncated
        // file.
        b.pixelOffset = 0xFFFFFFF0u;
        reported("pixels far past the end", writing(b.bytes()), QStringLiteral("fichier tronqué"));
        b.pixelOffset.reset();
        // bytes() still writes the usual 40 bytes of fields for this size, and just the number in
        // front is false.
        b.infoSize = 0xFFFFFFFFu;
        either("header size of 4 GiB", b);
        b.infoSize = 20;
        reported("header size of 20", writing(b.bytes()), QStringLiteral("ce n'est pas une image BMP"));
    }
    {
        Bitmap b;
        b.width = 2;
        b.height = 2;
        b.bitsPerPixel = 8;
        b.palette = {qRgb(1, 1, 1), qRgb(2, 2, 2)};
        // Two rows of two indexes, each padded to four bytes. The palette really holds two
        // entries, whatever coloursUsed claims.
        b.pixels = QByteArray::fromHex("00010000" "01000000");
        b.coloursUsed = 0xFFFFFFFFu;
        either("palette of 4 billion colours", b);
        // More colours than 8 bits can address. 300 entries would take 1200 bytes, and the whole
        // file has 14 + 40 + 8 + 8 = 70.
        b.coloursUsed = 300;
        either("palette of 300 colours", b);
        b.pixels = QByteArray::fromHex("05060000" "ff000000");  // indexes past the palette
        // The count is the true 2 again, so only the indexes 5, 6 and 255 are wrong.
        b.coloursUsed.reset();
        either("index past the palette", b);
    }
    {
        Bitmap b;
        b.width = 1;
        b.height = 1;
        b.pixels = QByteArray::fromHex("010203");
        // The bitmap is captured by value, because the Setup runs later, in oddFile(), when this
        // block is long gone. The valid file is then stretched to 20 MiB.
        reported("file far longer than its picture", Setup([b](const QString &p) {
                     QFile file(p);
                     return writeAll(p, b.bytes()) && file.resize(20 << 20);
                 }), QStringLiteral("fichier trop volumineux"));
    }

    // Things that are no files.
    reported("named pipe", namedPipeInstead(), QStringLiteral("ce n'est pas un fichier"));
    reported("link to a device", linkToADeviceInstead(), QStringLiteral("ce n'est pas un fichier"));
    // The shipped file has to go first, as a link cannot take a name that is in use. The target's
    // name is never created.
    reported("link to nowhere", Setup([](const QString &p) {
                 return QFile::remove(p) && QFile::link(p + QStringLiteral(".absent"), p);
             }), QStringLiteral("fichier introuvable"));
    reported("link that loops", Setup([](const QString &p) {
                 return QFile::remove(p) && QFile::link(p, p);
             }), QStringLiteral("lien symbolique en boucle"));
    // The link may be made before its target exists; the plain file then stands where the path
    // needs a folder.
    reported("link through a file, as if it were a folder", Setup([](const QString &p) {
                 return QFile::remove(p) && QFile::link(p + QStringLiteral(".plain/img.bmp"), p)
                        && writeAll(p + QStringLiteral(".plain"), "x");
             }), QStringLiteral("un élément du chemin n'est pas un dossier"));
}

// Puts one odd file among the shipped tiles, loads them all, and checks the outcome by whether a
// failure came back.
void TestTileStress::oddFile()
{
    QFETCH(Setup, setup);
    QFETCH(Expect, expect);
    QFETCH(QImage, picture);
    QFETCH(QString, reason);
    QFETCH(int, tolerance);

    ShippedTileFolder work;
    QVERIFY(work.isReady());
    // The place of img_3 in the tile set. It has to match the name used in the setup, or the
    // checks would look at an untouched tile.
    const int index = 3;
    QVERIFY(setup(work.tile(QStringLiteral("img_3"))));

    // Memory that a reader takes without clearing it holds something else
    // than zeros, as it would in a game that has been running.
    for (int size = 64; size <= 1 << 16; size *= 2) {
        // Eight blocks of each size from 64 bytes to 64 KiB are filled and freed again at the end
        // of each round, so the loader's allocations are likely to get memory full of 0xA5. A
        // pixel left unset then shows up.
        std::vector<std::unique_ptr<char[]>> blocks;
        for (int i = 0; i < 8; ++i) {
            blocks.emplace_back(new char[static_cast<std::size_t>(size)]);
            std::memset(blocks.back().get(), 0xa5, static_cast<std::size_t>(size));
        }
    }
    TileSet tiles;
    const QList<TileSet::Failure> failures = tiles.LoadTiles(work.dir());
    // Only one file was changed, so a second failure would mean that a shipped tile had been
    // spoiled as well.
    QVERIFY(failures.size() <= 1);
    const QImage &tile = tiles.tileAt(index);
    if (failures.isEmpty()) {
        QVERIFY2(expect != Expect::Reported, "drawn, not reported");
        QVERIFY(!tile.isNull());
        QCOMPARE(tile.format(), QImage::Format_RGB32);
        QVERIFY(tile.width() <= TileSet::MaxSide && tile.height() <= TileSet::MaxSide);
        // For Either the checks on format and size above are enough, since no picture is given to
        // compare with.
        if (expect == Expect::Drawn) {
            QCOMPARE(tile.size(), picture.size());
            for (int y = 0; y < tile.height(); ++y)
                for (int x = 0; x < tile.width(); ++x)
                    if (!close(tile.pixel(x, y), picture.pixel(x, y), tolerance))
                        QFAIL(qPrintable(QStringLiteral("pixel (%1, %2) is %3, not %4")
                                             .arg(x).arg(y)
                                             .arg(tile.pixel(x, y), 8, 16, QLatin1Char('0'))
                                             .arg(picture.pixel(x, y), 8, 16, QLatin1Char('0'))));
        }
        // Whatever the picture, it paints.
        QImage canvas(40, 40, QImage::Format_RGB32);
        // A colour to start from, so that a tile which paints nothing is noticed at the pixel read
        // below.
        canvas.fill(Qt::magenta);
        QPainter painter(&canvas);
        // The position is in twips: 150 at 15 to a pixel is pixel 10, so the tile's top left
        // corner must land on (10, 10). A tile larger than the canvas is clipped by the painter.
        tiles.PaintTile(painter, QStringLiteral("img_3"), 150, 150, 15.0);
        painter.end();
        QCOMPARE(canvas.pixel(10, 10), tile.pixel(0, 0));
    } else {
        // A failure is wrong only where a drawing was demanded; the message then shows the
        // loader's reason.
        QVERIFY2(expect != Expect::Drawn, qPrintable(failures[0].reason));
        QCOMPARE(failures[0].tileName, QStringLiteral("img_3"));
        QVERIFY(!failures[0].reason.isEmpty());
        if (expect == Expect::Reported)
            QCOMPARE(failures[0].reason, reason);
        QCOMPARE(tile, standIn(index));
    }
}

void TestTileStress::windowAmongBrokenTiles_data()
{
    QTest::addColumn<TileFiles>("files");

    const QByteArray valid = bmpfile::encode24(tileart::numberTile(2));
    QByteArray huge = valid.left(54);
    // The width lies at byte 18: 14 bytes of file header and 4 of the header size come before it.
    // The result promises 60000 columns and has no pixel at all.
    qToLittleEndian<qint32>(60000, huge.data() + 18);

    Bitmap rle;
    rle.width = 2048;
    rle.height = 2048;
    rle.bitsPerPixel = 8;
    rle.compression = 1;
    rle.palette = {qRgb(0, 0, 0), qRgb(255, 0, 0)};
    // Two runs of 255 in the bottom row, the end of that row, a jump of 127 by 127 and a last run,
    // with no end mark. All other pixels of the 2048 by 2048 are left unset.
    rle.pixels = QByteArray::fromHex("ff01ff01" "0000" "00027f7f" "ff01");

    Bitmap mono;
    mono.width = 64;
    mono.height = 40;
    mono.bitsPerPixel = 1;
    mono.palette = {qRgb(0, 0, 128), qRgb(255, 255, 0)};
    // 64 pixels of one bit are exactly 8 bytes and need no padding. The two bytes alternate from
    // row to row and give a checkerboard.
    mono.pixels = rows(40, false, [](int y) { return QByteArray(8, y % 2 ? '\x55' : '\xaa'); });

    // Each tile fails in a way of its own, to be gathered in one message. The pipe has no writer,
    // so a plain open for reading would wait without end.
    QTest::newRow("none readable") << TileFiles{{
        {"img_0", removing()},
        {"img_1", writing({})},
        {"img_2", writing(valid.left(valid.size() / 2))},
        {"img_3", folderInstead()},
        {"img_4", writing("\x89PNG\r\n\x1a\n")},
        {"img_5", writing("texte\n")},
        {"img_6", writing(huge)},
        {"img_7", namedPipeInstead()},
        {"img_8", linkToADeviceInstead()},
        {"img_bomb", writing(valid.left(20))},
    }};
    // Tiles not named here stay as shipped. Several of these are larger than a cell of 20 pixels
    // and so paint over their neighbours.
    QTest::newRow("odd sizes and depths") << TileFiles{{
        {"img_0", writing(plain24(gradient(1, 1)).bytes())},
        {"img_1", writing(mono.bytes())},
        {"img_2", writing(rle.bytes())},
        {"img_3", writing(plain24(gradient(7, 30), true).bytes())},
        {"img_8", writing(plain24(gradient(TileSet::MaxSide, TileSet::MaxSide)).bytes())},
        {"img_bomb", writing(plain24(gradient(300, 2)).bytes())},
    }};
}

// Starts the real window on the prepared folder, plays a few clicks, and compares what it paints
// with a reference made from a separately loaded tile set.
void TestTileStress::windowAmongBrokenTiles()
{
    QFETCH(TileFiles, files);

    ShippedTileFolder work;
    QVERIFY(work.isReady());
    const QDir dir = work.dir();
    // A setup that returns false ends the test here, since a tile not prepared would test nothing.
    for (auto it = files.byName.cbegin(); it != files.byName.cend(); ++it)
        QVERIFY(it.value()(work.tile(it.key())));
    // What the loader makes of these files, for the start-up's report.
    TileSet expected;
    const QList<TileSet::Failure> failures = expected.LoadTiles(dir);

    // A wall of bombs in column 10, a ring of eight around (15, 4), five
    // around (17, 8).
    const QStringList layout{
        "..........B.........",
        "..........B.........",
        "..........B.........",
        "..........B...BBB...",
        "..........B...B.B...",
        "..........B...BBB...",
        "..........B.........",
        "..........B.....BBB.",
        "..........B.....B.B.",
        "..........B.........",
    };
    // The scripted objects have to exist before the form, whose constructor already draws a layout
    // and reports unreadable tiles. Declared earlier, they also outlive it.
    ScriptedRandom random(0.999f);
    random.push(0.999f, 200);  // the first layout, replaced at once by the game's
    random.pushLayout(layout);
    ScriptedMessageBoxes boxes;
    CountingBeeper beeper;

    std::unique_ptr<VorandelForm> form;
    {
        // The form is given no path; it is built with the work folder as the current one, so that
        // it finds the same files as expected did.
        InDirectory inWork(work.path());
        QVERIFY(inWork.entered());
        form = std::make_unique<VorandelForm>();
    }

    // One message names every file that could not be read.
    if (failures.isEmpty()) {
        QVERIFY(boxes.shown.isEmpty());
    } else {
        QCOMPARE(boxes.shown.size(), 1);
        QCOMPARE(boxes.shown[0].text, TileSet::failureMessage(failures, dir));
    }
    for (int i = 0; i < TileSet::TileCount; ++i)
        QVERIFY2(form->tiles().tileAt(i) == expected.tileAt(i), qPrintable(TileSet::tileNames()[i]));

    form->show();
    QVERIFY(QTest::qWaitForWindowExposed(form.get()));
    // Turns a column and row into the twips of the cell's middle. A cell is 300 twips wide, so
    // column 10 gives 3150.
    const auto click = [&](Integer button, int c, int r) {
        Single x = static_cast<Single>(c * 300 + 150);
        Single y = static_cast<Single>(r * 300 + 150);
        form->ClickCell(button, 0, x, y);
    };
    click(MineField::RightButton, 10, 0);  // marked bombs
    click(MineField::RightButton, 14, 3);
    click(MineField::LeftButton, 0, 0);    // opens the whole left part
    click(MineField::LeftButton, 15, 4);   // eight around
    click(MineField::LeftButton, 17, 8);   // five around
    // No bomb lies in columns 11 to 13 of rows 0 to 2, so this cell has the number 0, like (0, 0).
    click(MineField::LeftButton, 12, 1);   // next to the wall
    // The count is still that of the start: none of the clicks brought up another message.
    QCOMPARE(boxes.shown.size(), failures.isEmpty() ? 0 : 1);  // nothing lost
    QVERIFY(form->FinirMenuItem->isEnabled());  // the game goes on
    QCOMPARE(int(form->cellCode(15, 4)), int(MineField::CellOpen));
    QCOMPARE(int(form->cellCode(10, 0)), int(MineField::CellFlagged));
    // The corner of the left part farthest from the click on (0, 0), so the opening must have
    // spread all the way along the wall.
    QCOMPARE(int(form->cellCode(9, 9)), int(MineField::CellOpen));

    // The window's own paint gives the picture of every cell, drawn with the
    // tiles it has.
    const QImage shown = form->boardArea()->grab().toImage().convertToFormat(QImage::Format_RGB32);
    const QRect board(0, 0, 20 * 20, 10 * 20);
    // The grabbed area may be larger than the board; only the 400 by 200 pixels of the board are
    // compared.
    QVERIFY(shown.width() >= board.width() && shown.height() >= board.height());
    // 300 twips at 15 to a pixel make the 20 on which all the pixel sums below rest.
    QCOMPARE(form->twipsPerPixel(), 15.0);  // cells of 20 pixels
    QImage reference(shown.size(), QImage::Format_RGB32);
    reference.fill(boardBackground());
    {
        // The block ends the painter before the reference picture is read.
        QPainter painter(&reference);
        PaintBoardCellByCell(painter, *form, expected, form->twipsPerPixel());
    }
    for (int y = 0; y < board.height(); ++y)
        for (int x = 0; x < board.width(); ++x)
            if (shown.pixel(x, y) != reference.pixel(x, y))
                QFAIL(qPrintable(QStringLiteral("pixel (%1, %2) of cell (%3, %4)").arg(x).arg(y).arg(x / 20).arg(y / 20)));

    // With tiles of the cell's size, each opened cell shows its own.
    for (int r = 0; r < 10; ++r) {
        for (int c = 0; c < 20; ++c) {
            const Integer code = form->cellCode(c, r);
            // An opened cell shows the tile of its bomb count and a marked one the bomb tile; -1
            // stands for cells that are passed over.
            const int index = code == MineField::CellOpen ? form->bombsAround(Integer(c), Integer(r))
                              : code == MineField::CellFlagged ? TileSet::BombTile : -1;
            if (index < 0 || expected.tileAt(index).size() != QSize(20, 20))
                continue;
            // ... unless a larger tile to the left or above reaches into it.
            bool covered = false;
            // Tiles grow to the right and down from their cell's corner, so only cells up to this
            // column and row can reach in. A tile of 64 by 40 in cell (3, 2) covers columns 3 to 6
            // and rows 2 and 3.
            for (int r2 = 0; r2 <= r && !covered; ++r2)
                for (int c2 = 0; c2 <= c && !covered; ++c2) {
                    if (r2 == r && c2 == c)
                        continue;
                    const Integer other = form->cellCode(c2, r2);
                    const int i2 = other == MineField::CellOpen ? form->bombsAround(Integer(c2), Integer(r2))
                                   : other == MineField::CellFlagged ? TileSet::BombTile : -1;
                    if (i2 >= 0 && QRect(QPoint(c2 * 20, r2 * 20), expected.tileAt(i2).size()).intersects(QRect(c * 20, r * 20, 20, 20)))
                        covered = true;
                }
            if (covered)
                continue;
            // A covered cell's white left edge starts one pixel up, in the
            // bottom-left corner of the cell above.
            const bool coveredBelow = r + 1 < 10 && (form->cellCode(c, r + 1) == MineField::CellSafe
                                                     || form->cellCode(c, r + 1) == MineField::CellBomb);
            // With a covered cell below, only pixel (0, 19) is left out of the comparison; the
            // other 399 must match.
            const QImage &tile = expected.tileAt(index);
            for (int y = 0; y < 20; ++y)
                for (int x = 0; x < 20; ++x)
                    if (!(coveredBelow && x == 0 && y == 19) && shown.pixel(c * 20 + x, r * 20 + y) != tile.pixel(x, y))
                        QFAIL(qPrintable(QStringLiteral("cell (%1, %2), tile %3, pixel (%4, %5)").arg(c).arg(r).arg(index).arg(x).arg(y)));
        }
    }
    // Leaves a Yes ready for any question the form may still ask; it is destroyed before the
    // boxes, which were declared earlier.
    boxes.answers = {MessageAnswer::Yes};
}

void TestTileStress::folderThatCannotBeHadGivesItsReason_data()
{
    QTest::addColumn<Setup>("setup");  // given the folder Images
    QTest::addColumn<QStringList>("tiles");  // those reported, all others drawn
    QTest::addColumn<QString>("reason");

    const QStringList all = TileSet::tileNames();
    // Without the right to enter, no name inside the folder can be reached, so all tiles fail
    // although each file is itself readable.
    QTest::newRow("folder that may not be entered")
        << Setup([](const QString &images) { return setMode(images, 0644); }) << all << "accès refusé";
    // Others may open files by name but not list them. No failure is expected, so loading must not
    // depend on a listing.
    QTest::newRow("folder that may be entered but not listed")
        << Setup([](const QString &images) { return setMode(images, 0711); }) << QStringList() << QString();
    // Only the owner's right to write is left, so reading is refused to the owner as well as to
    // everybody else.
    QTest::newRow("tile that may not be read")
        << Setup([](const QString &images) { return setMode(images + QStringLiteral("/img_5.bmp"), 0200); })
        << QStringList{"img_5"} << "accès refusé";
    QTest::newRow("folder that is a link looping on itself")
        << Setup([](const QString &images) {
               return QDir(images).removeRecursively() && QFile::link(images, images);
           })
        << all << "lien symbolique en boucle";
    // Neither link leads to itself, but following them goes round without end, which gives the
    // same reason as the single loop.
    QTest::newRow("two links pointing at each other")
        << Setup([](const QString &images) {
               return QDir(images).removeRecursively() && QFile::link(images + QStringLiteral("2"), images)
                      && QFile::link(images, images + QStringLiteral("2"));
           })
        << all << "lien symbolique en boucle";
    QTest::newRow("folder that is a file")
        << Setup([](const QString &images) { return QDir(images).removeRecursively() && writeAll(images, "x"); })
        << all << "un élément du chemin n'est pas un dossier";
    QTest::newRow("folder that is a link to nowhere")
        << Setup([](const QString &images) {
               return QDir(images).removeRecursively() && QFile::link(images + QStringLiteral(".absent"), images);
           })
        << all << "fichier introuvable";
}

// The folder of the tiles, or a tile, cannot be had: each tile reported
// names the system's true reason, as an ordinary player meets it.
void TestTileStress::folderThatCannotBeHadGivesItsReason()
{
    QFETCH(Setup, setup);
    QFETCH(QStringList, tiles);
    QFETCH(QString, reason);

    ShippedTileFolder work;
    QVERIFY(work.isReady());
    const QDir dir = work.dir();
    const QString images = dir.filePath(QStringLiteral("Images"));
    // The folder above has to let other users in, or each case would be refused there before
    // Images is even reached.
    QVERIFY(setMode(work.path(), 0755));
    QVERIFY(setup(images));
    // Runs on every way out from here, including a failed check or a skip. It comes before the
    // work folder is destroyed, which was declared earlier. Where Images is now a broken link the
    // call has nothing to change, and its result is not used.
    const auto restore = qScopeGuard([&] { setMode(images, 0755); });

    TileSet set;
    QList<TileSet::Failure> failures;
    {
        // The lowered rights cover the loading alone; the block ends before the checks, and the
        // skip also passes through the destructor.
        FileRightsOfAnOrdinaryUser ordinary;
        if (!FileRightsOfAnOrdinaryUser::inForce())
            QSKIP("the rights of an ordinary user cannot be taken here");
        failures = set.LoadTiles(dir);
    }
    QStringList reported;
    for (const TileSet::Failure &failure : failures) {
        reported << failure.tileName;
        QCOMPARE(failure.reason, reason);
    }
    // The lists are compared in order, so failures must come in the order of TileSet::tileNames().
    QCOMPARE(reported, tiles);
    for (int i = 0; i < TileSet::TileCount; ++i) {
        // Each place in the set holds a picture after loading, whether its file was read or not.
        QVERIFY(!set.tileAt(i).isNull());
        if (tiles.contains(TileSet::tileNames()[i]))
            QCOMPARE(set.tileAt(i), standIn(i));
    }
    // The message given to the player must carry the same reason, between a colon and a full stop
    // that ends the line.
    if (!failures.isEmpty())
        QVERIFY(TileSet::failureMessage(failures, dir).contains(QStringLiteral(" : ") + reason + QStringLiteral(".\n")));
}

// Provides main() with the application object that the widgets of the window test need. The moc
// output has to be included after it because the test class is declared in a .cpp file.
QTEST_MAIN(TestTileStress)
#include "tst_tilestress.moc"
