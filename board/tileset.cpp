#include "tileset.h"

#include "board/bmpfile.h"
#include "board/tileart.h"
#include "platform/twips.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QPainter>

namespace {

// What reading one tile file gave: the picture, or why there is none.
struct ReadResult
{
    QImage image;
    QString reason;
};

QString tooLargeReason(QSize size)
{
    return QStringLiteral("image trop grande (%1 × %2 pixels, au plus %3 × %3)")
        .arg(size.width())
        .arg(size.height())
        .arg(TileSet::MaxSide);
}

ReadResult readTile(const QString &path)
{
    const QFileInfo info(path);
    if (!info.exists())
        return {{}, QStringLiteral("fichier introuvable")};
    if (!info.isFile())
        return {{}, QStringLiteral("ce n'est pas un fichier")};

    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {{}, QStringLiteral("lecture impossible")};
    const qint64 fileSize = file.size();
    if (fileSize == 0)
        return {{}, QStringLiteral("fichier vide")};

    const QByteArray head = file.read(64);
    const bmpfile::HeaderCheck check = bmpfile::checkHeader(head, fileSize, TileSet::MaxSide);
    switch (check.verdict) {
    case bmpfile::HeaderCheck::Verdict::NotBitmap:
        return {{}, QStringLiteral("ce n'est pas une image BMP")};
    case bmpfile::HeaderCheck::Verdict::Truncated:
        return {{}, QStringLiteral("fichier tronqué")};
    case bmpfile::HeaderCheck::Verdict::BadSize:
        return {{}, QStringLiteral("dimensions invalides")};
    case bmpfile::HeaderCheck::Verdict::TooLarge:
        return {{}, tooLargeReason(check.size)};
    case bmpfile::HeaderCheck::Verdict::Ok:
        break;
    }
    // The header bounds the pixels to MaxSide x MaxSide at 32 bits; allow for a
    // palette and some slack, and refuse a file far longer than its picture.
    constexpr qint64 MaxFileSize = qint64(TileSet::MaxSide) * TileSet::MaxSide * 4 + 65536;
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
    const QSize size = reader.size();
    if (size.isValid() && (size.width() > TileSet::MaxSide || size.height() > TileSet::MaxSide))
        return {{}, tooLargeReason(size)};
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

QImage standIn(int index)
{
    return index == TileSet::BombTile ? tileart::standInBomb() : tileart::standInNumber(index);
}

QString relativePath(const QString &name)
{
    return QStringLiteral("Images") + QDir::separator() + name + QStringLiteral(".bmp");
}

const QImage &nullImage()
{
    static const QImage none;
    return none;
}

} // namespace

const QStringList &TileSet::tileNames()
{
    static const QStringList names = {
        QStringLiteral("img_0"), QStringLiteral("img_1"), QStringLiteral("img_2"), QStringLiteral("img_3"),
        QStringLiteral("img_4"), QStringLiteral("img_5"), QStringLiteral("img_6"), QStringLiteral("img_7"),
        QStringLiteral("img_8"), QStringLiteral("img_bomb"),
    };
    return names;
}

int TileSet::tileIndex(QStringView name)
{
    if (name == u"img_bomb")
        return BombTile;
    if (name.size() == 5 && name.startsWith(u"img_")) {
        const char16_t digit = name[4].unicode();
        if (digit >= u'0' && digit <= u'8')
            return digit - u'0';
    }
    return -1;
}

QList<TileSet::Failure> TileSet::LoadTiles(const QDir &workingDirectory)
{
    if (m_loaded)
        return m_failures;
    const QStringList &names = tileNames();
    for (int index = 0; index < TileCount; ++index) {
        const QString &name = names[index];
        const QString path = relativePath(name);
        ReadResult result = readTile(workingDirectory.filePath(QDir::fromNativeSeparators(path)));
        if (result.image.isNull()) {
            m_failures.append({name, path, result.reason});
            result.image = standIn(index);
        }
        m_tiles[static_cast<std::size_t>(index)] = result.image;
    }
    m_loaded = true;
    return m_failures;
}

QString TileSet::failureMessage(const QList<Failure> &failures, const QDir &workingDirectory)
{
    if (failures.isEmpty())
        return {};
    QString text;
    for (const Failure &failure : failures) {
        text += QStringLiteral("Impossible de lire l'image « %1 » : %2.\n").arg(failure.filePath, failure.reason);
    }
    text += QStringLiteral("Dossier de travail : %1\n").arg(QDir::toNativeSeparators(workingDirectory.absolutePath()));
    text += failures.size() == 1 ? QStringLiteral("Une image de remplacement est utilisée.")
                                 : QStringLiteral("Des images de remplacement sont utilisées.");
    return text;
}

const QImage &TileSet::tileAt(int index) const
{
    if (index < 0 || index >= TileCount)
        return nullImage();
    return m_tiles[static_cast<std::size_t>(index)];
}

const QImage &TileSet::GetTile(const QString &name) const
{
    return tileAt(tileIndex(name));
}

void TileSet::PaintTile(QPainter &painter, const QString &name, Single x, Single y, double twipsPerPixel) const
{
    const QImage &image = GetTile(name);
    if (image.isNull())
        return;
    painter.drawImage(QPoint(twips::toPixels(x, twipsPerPixel), twips::toPixels(y, twipsPerPixel)), image);
}
