// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QSize>
#include <QString>

class QImage;

// Windows bitmap files: a writer of plain 24-bit files, and a check of a file's
// header before the toolkit's reader gets it.
namespace bmpfile {

// The whole file for `image`: 24 bits per pixel, uncompressed, rows bottom-up,
// 96 dpi. The bytes depend on the pixels alone, so the same image always gives
// the same file.
QByteArray encode24(const QImage &image);

// What the header of a bitmap file says about it.
struct HeaderCheck
{
    enum class Verdict { Ok, NotBitmap, Truncated, BadSize, TooLarge };
    Verdict verdict = Verdict::NotBitmap;
    QSize size;  // width and height from the header, when it could be read
    quint32 compression = 0;  // 1 and 2: run-length coded pixels of 8 and 4 bits
};

// Looks at the start of a file (`head`, at least the first 54 bytes when the
// file has them) of `fileSize` bytes in all. Refuses a file that is not a
// bitmap, one whose uncompressed pixel rows cannot all be in the file, one with
// an empty or negative width, and one larger than `maxSide` pixels on a side.
HeaderCheck checkHeader(const QByteArray &head, qint64 fileSize, int maxSide);

} // namespace bmpfile
