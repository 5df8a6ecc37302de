// SPDX-License-Identifier: GPL-3.0-or-later
#include "bmpfile.h"

#include <QImage>
#include <QtEndian>
#include <cstdlib>

namespace bmpfile {

namespace {

// Builds the bytes of an uncompressed 24-bit bitmap from an image, and judges from the first bytes
// of a bitmap whether its sizes can be accepted. The writer appends file header, info header and
// padded pixel rows to one byte array, so the order of the put calls is the file layout. The check
// reads fields at fixed offsets through get16 and get32, which test no bounds: the length of the
// data has to be tested before each group of reads.
constexpr int FileHeaderSize = 14;
constexpr int InfoHeaderSize = 40;
constexpr quint32 PixelsPerMeter96Dpi = 3780;

void put16(QByteArray &out, quint16 value)
{
    char bytes[2];
    qToLittleEndian(value, bytes);
    out.append(bytes, 2);
}

void put32(QByteArray &out, quint32 value)
{
    char bytes[4];
    qToLittleEndian(value, bytes);
    out.append(bytes, 4);
}

quint16 get16(const QByteArray &data, int offset)
{
    return qFromLittleEndian<quint16>(data.constData() + offset);
}

quint32 get32(const QByteArray &data, int offset)
{
    return qFromLittleEndian<quint32>(data.constData() + offset);
}

} // namespace

QByteArray encode24(const QImage &source)
{
    const QImage image = source.convertToFormat(QImage::Format_RGB32);
    const int width = image.width();
    const int height = image.height();
    // Rows take a multiple of four bytes: a width of 5 needs 15 bytes, and (15 + 3) / 4 * 4 gives
    // 16.
    const int stride = (width * 3 + 3) / 4 * 4;
    const quint32 pixelBytes = static_cast<quint32>(stride) * static_cast<quint32>(height);
    const quint32 offset = FileHeaderSize + InfoHeaderSize;

    QByteArray out;
    out.reserve(static_cast<qsizetype>(offset + pixelBytes));
    // File header.
    out.append("BM", 2);
    put32(out, offset + pixelBytes);
    put32(out, 0);  // two reserved words
    put32(out, offset);
    // Info header.
    put32(out, InfoHeaderSize);
    put32(out, static_cast<quint32>(width));
    put32(out, static_cast<quint32>(height));  // positive: rows bottom-up
    put16(out, 1);   // planes
    put16(out, 24);  // bits per pixel
    put32(out, 0);   // no compression
    put32(out, pixelBytes);
    put32(out, PixelsPerMeter96Dpi);
    put32(out, PixelsPerMeter96Dpi);
    put32(out, 0);  // colours used
    put32(out, 0);  // important colours
    // Pixels, blue-green-red, each row padded to four bytes.
    for (int y = height - 1; y >= 0; --y) {
        const QRgb *line = reinterpret_cast<const QRgb *>(image.constScanLine(y));
        // Padding is counted from the row's own start, because the 54 header bytes before the
        // pixels are not a multiple of four.
        const qsizetype rowStart = out.size();
        for (int x = 0; x < width; ++x) {
            out.append(static_cast<char>(qBlue(line[x])));
            out.append(static_cast<char>(qGreen(line[x])));
            out.append(static_cast<char>(qRed(line[x])));
        }
        while (out.size() - rowStart < stride)
            out.append('\0');
    }
    return out;
}

HeaderCheck checkHeader(const QByteArray &head, qint64 fileSize, int maxSide)
{
    HeaderCheck result;
    if (head.size() < 2 || head[0] != 'B' || head[1] != 'M')
        return result;  // NotBitmap
    // From here on, a bare return of the result means Truncated, until another verdict is set.
    result.verdict = HeaderCheck::Verdict::Truncated;
    // The info header's size field takes bytes 14 to 17, so 18 bytes must be there to read it.
    if (head.size() < FileHeaderSize + 4)
        return result;
    const quint32 pixelOffset = get32(head, 10);
    const quint32 infoSize = get32(head, FileHeaderSize);

    qint64 width = 0, height = 0;
    int bitsPerPixel = 0;
    quint32 compression = 0;
    if (infoSize == 12) {
        // The old OS/2 header: 16-bit sizes, never compressed.
        if (head.size() < FileHeaderSize + 12)
            return result;
        // The cast keeps the sign: a stored 0xFFFF becomes -1 and ends as BadSize below.
        width = static_cast<qint16>(get16(head, 18));
        height = static_cast<qint16>(get16(head, 20));
        bitsPerPixel = get16(head, 24);
    } else if (infoSize >= InfoHeaderSize) {
        if (head.size() < FileHeaderSize + InfoHeaderSize)
            return result;
        width = static_cast<qint32>(get32(head, 18));
        height = static_cast<qint32>(get32(head, 22));
        bitsPerPixel = get16(head, 28);
        compression = get32(head, 30);
    } else {
        result.verdict = HeaderCheck::Verdict::NotBitmap;
        return result;
    }

    result.compression = compression;
    // A negative height marks rows stored top-down, so only its absolute value counts. In 64 bits
    // even -2147483648 has one.
    const qint64 rows = std::llabs(height);
    if (width <= 0 || rows == 0) {
        result.verdict = HeaderCheck::Verdict::BadSize;
        return result;
    }
    // The clamp keeps the reported size within int, since rows can reach 2147483648.
    result.size = QSize(static_cast<int>(qMin<qint64>(width, 1 << 30)), static_cast<int>(qMin<qint64>(rows, 1 << 30)));
    if (width > maxSide || rows > maxSide) {
        result.verdict = HeaderCheck::Verdict::TooLarge;
        return result;
    }
    // Uncompressed rows (plain or with bit fields) have a known length; the
    // toolkit's reader would fill missing rows with whatever, so a short file
    // is refused here.
    const bool uncompressed = compression == 0 || compression == 3 || compression == 6;
    if (uncompressed && bitsPerPixel > 0) {
        // Rounds the row's bits up to whole 32-bit words: width 5 at 24 bits gives (120 + 31) / 32
        // * 4 = 16 bytes.
        const qint64 stride = (width * bitsPerPixel + 31) / 32 * 4;
        if (fileSize < static_cast<qint64>(pixelOffset) + stride * rows)
            return result;  // Truncated
    }
    result.verdict = HeaderCheck::Verdict::Ok;
    return result;
}

} // namespace bmpfile
