// SPDX-License-Identifier: GPL-3.0-or-later
#include "picturefile.h"

#include "board/bmpfile.h"
#include "platform/oserror.h"

#include <QBuffer>
#include <QFile>
#include <QImageReader>

#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace picturefile {
namespace {

QString tooLargeReason(QSize size, int maxSide)
{
    return QStringLiteral("image trop grande (%1 × %2 pixels, au plus %3 × %3)")
        .arg(size.width())
        .arg(size.height())
        .arg(maxSide);
}

} // namespace

Result read(const QString &path, int maxSide)
{
    // The system's own answer says why a file cannot be had: missing, a
    // link that loops, a folder that may not be entered.
    const QByteArray native = QFile::encodeName(path);
    struct stat status;
    if (::stat(native.constData(), &status) != 0)
        return {{}, platform::systemReason(errno)};
    // A named pipe or a device would block the reading, or feed it without end.
    if (!S_ISREG(status.st_mode))
        return {{}, QStringLiteral("ce n'est pas un fichier")};

    // Opened without waiting, in case something else has taken the name
    // since the look above, and looked at again once open; the system's own
    // answer says why it cannot be opened.
    const int descriptor = ::open(native.constData(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (descriptor < 0)
        return {{}, platform::systemReason(errno)};
    QFile file;
    if (!file.open(descriptor, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(descriptor);
        return {{}, QStringLiteral("lecture impossible")};
    }
    if (::fstat(descriptor, &status) != 0 || !S_ISREG(status.st_mode))
        return {{}, QStringLiteral("ce n'est pas un fichier")};
    const qint64 fileSize = file.size();
    if (fileSize == 0)
        return {{}, QStringLiteral("fichier vide")};

    const QByteArray head = file.read(64);
    const bmpfile::HeaderCheck check = bmpfile::checkHeader(head, fileSize, maxSide);
    switch (check.verdict) {
    case bmpfile::HeaderCheck::Verdict::NotBitmap:
        return {{}, QStringLiteral("ce n'est pas une image BMP")};
    case bmpfile::HeaderCheck::Verdict::Truncated:
        return {{}, QStringLiteral("fichier tronqué")};
    case bmpfile::HeaderCheck::Verdict::BadSize:
        return {{}, QStringLiteral("dimensions invalides")};
    case bmpfile::HeaderCheck::Verdict::TooLarge:
        return {{}, tooLargeReason(check.size, maxSide)};
    case bmpfile::HeaderCheck::Verdict::Ok:
        break;
    }
    // The header bounds the pixels to MaxSide x MaxSide at 32 bits; allow for a
    // palette and some slack, and refuse a file far longer than its picture.
    const qint64 MaxFileSize = qint64(maxSide) * maxSide * 4 + 65536;
    if (fileSize > MaxFileSize)
        return {{}, QStringLiteral("fichier trop volumineux")};

    if (!file.seek(0))
        return {{}, QStringLiteral("lecture impossible")};
    QByteArray bytes = file.readAll();
    if (bytes.size() != fileSize)
        return {{}, QStringLiteral("lecture impossible")};

    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, "bmp");
    reader.setDecideFormatFromContent(false);
    // The format is known: without this the reader loads every image plugin
    // to ask whether one of them reads bitmaps (none does).
    reader.setAutoDetectImageFormat(false);
    const QSize size = reader.size();
    if (size.isValid() && (size.width() > maxSide || size.height() > maxSide))
        return {{}, tooLargeReason(size, maxSide)};
    QImage image;
    if (check.compression == 1 || check.compression == 2) {
        // Run-length coded pixels need not set every pixel (a jump, a line
        // or the picture ended early, a file cut short), and the reader
        // leaves the pixels it skips as the memory held them. Given a picture
        // of the right size and format it fills that one: the skipped pixels
        // keep colour 0. Should it make a new picture instead, nothing tells
        // which pixels are set, and the file is refused.
        image = QImage(check.size, QImage::Format_Indexed8);
        if (image.isNull())
            return {{}, QStringLiteral("image BMP illisible")};
        image.setColorCount(256);
        image.fill(0);
        const uchar *cleared = image.constBits();
        if (!reader.read(&image) || image.constBits() != cleared)
            return {{}, QStringLiteral("image BMP illisible")};
    } else {
        image = reader.read();
    }
    if (image.isNull())
        return {{}, QStringLiteral("image BMP illisible")};
    // Opaque 32-bit pixels: painting copies them as they are, and fast.
    image.convertTo(QImage::Format_RGB32);
    image.setDevicePixelRatio(1.0);
    return {image, {}};
}

} // namespace picturefile
