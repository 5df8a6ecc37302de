// SPDX-License-Identifier: GPL-3.0-or-later
// Writes the pictures the game reads from Images/: the number tiles
// img_0.bmp ... img_8.bmp, the bomb tile img_bomb.bmp, the icon icon.bmp
// (all 20 x 20, 24-bit), and the desktop's icons in the layout of the icon
// theme: hicolor/<N>x<N>/apps/vorandel.png at the theme's usual sizes and
// hicolor/scalable/apps/vorandel.svg.
//
// Every byte is written here from the pixels alone (no font, no time stamp),
// the PNG files compressed by zlib, so two runs give identical files.

#include "board/bmpfile.h"
#include "board/tileart.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QString>
#include <QtEndian>
#include <array>
#include <cstdio>

namespace {

std::array<quint32, 256> makeCrcTable()
{
    std::array<quint32, 256> table{};
    for (quint32 n = 0; n < 256; ++n) {
        quint32 c = n;
        for (int k = 0; k < 8; ++k)
            c = (c & 1) ? 0xedb88320u ^ (c >> 1) : c >> 1;
        table[n] = c;
    }
    return table;
}

quint32 crc32(const QByteArray &data)
{
    static const std::array<quint32, 256> table = makeCrcTable();
    quint32 c = 0xffffffffu;
    for (const char byte : data)
        c = table[(c ^ static_cast<quint8>(byte)) & 0xff] ^ (c >> 8);
    return c ^ 0xffffffffu;
}

void putBig32(QByteArray &out, quint32 value)
{
    char bytes[4];
    qToBigEndian(value, bytes);
    out.append(bytes, 4);
}

void putChunk(QByteArray &out, const char *type, const QByteArray &body)
{
    putBig32(out, static_cast<quint32>(body.size()));
    QByteArray typed(type, 4);
    typed += body;
    out += typed;
    putBig32(out, crc32(typed));
}

// A PNG of 8-bit RGB pixels, each row unfiltered, the whole compressed at
// zlib's highest level.
QByteArray encodePng(const QImage &source)
{
    const QImage image = source.convertToFormat(QImage::Format_RGB32);
    QByteArray raw;
    for (int y = 0; y < image.height(); ++y) {
        raw.append('\0');  // filter: none
        const QRgb *line = reinterpret_cast<const QRgb *>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            raw.append(static_cast<char>(qRed(line[x])));
            raw.append(static_cast<char>(qGreen(line[x])));
            raw.append(static_cast<char>(qBlue(line[x])));
        }
    }
    // qCompress gives a zlib stream after four bytes of its own: the length
    // of the uncompressed data.
    const QByteArray zlib = qCompress(raw, 9).mid(4);

    QByteArray header;
    putBig32(header, static_cast<quint32>(image.width()));
    putBig32(header, static_cast<quint32>(image.height()));
    header.append(char(8));  // bit depth
    header.append(char(2));  // colour type: RGB
    header.append(char(0));  // compression
    header.append(char(0));  // filter method
    header.append(char(0));  // no interlace

    QByteArray out("\x89PNG\r\n\x1a\n", 8);
    putChunk(out, "IHDR", header);
    putChunk(out, "IDAT", zlib);
    putChunk(out, "IEND", {});
    return out;
}

bool writeFile(const QDir &folder, const QString &name, const QByteArray &bytes)
{
    QFile file(folder.filePath(name));
    const QString parent = QFileInfo(file.fileName()).path();
    if (!QDir().mkpath(parent)) {
        std::fprintf(stderr, "maketiles: cannot create %s\n", qPrintable(QDir::toNativeSeparators(parent)));
        return false;
    }
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size()) {
        std::fprintf(stderr, "maketiles: cannot write %s\n", qPrintable(QDir::toNativeSeparators(file.fileName())));
        return false;
    }
    return true;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: maketiles <output-folder>\n");
        return 2;
    }
    const QDir folder(QString::fromLocal8Bit(argv[1]));
    if (!folder.exists() && !QDir().mkpath(folder.path())) {
        std::fprintf(stderr, "maketiles: cannot create %s\n", argv[1]);
        return 1;
    }
    bool ok = true;
    for (int n = 0; n <= 8; ++n)
        ok = writeFile(folder, QStringLiteral("img_%1.bmp").arg(n), bmpfile::encode24(tileart::numberTile(n))) && ok;
    ok = writeFile(folder, QStringLiteral("img_bomb.bmp"), bmpfile::encode24(tileart::bombTile())) && ok;
    ok = writeFile(folder, QStringLiteral("icon.bmp"), bmpfile::encode24(tileart::icon(tileart::TileSide))) && ok;
    for (const int side : {16, 22, 24, 32, 48, 64, 128, 256})
        ok = writeFile(folder, QStringLiteral("hicolor/%1x%1/apps/vorandel.png").arg(side), encodePng(tileart::icon(side))) && ok;
    ok = writeFile(folder, QStringLiteral("hicolor/scalable/apps/vorandel.svg"), tileart::iconSvg()) && ok;
    return ok ? 0 : 1;
}
