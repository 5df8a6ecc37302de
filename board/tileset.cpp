// SPDX-License-Identifier: GPL-3.0-or-later
#include "tileset.h"

#include "board/picturefile.h"
#include "board/tileart.h"
#include "platform/twips.h"

#include "platform/workingfolder.h"

#include <QPainter>

namespace {

// BombTile has to be singled out first: its index, 9, is not a neighbour count, while indexes 0 to
// 8 are passed on as the digit to draw.
QImage standIn(int index)
{
    return index == TileSet::BombTile ? tileart::standInBomb() : tileart::standInNumber(index);
}

QString relativePath(const QString &name)
{
    return QStringLiteral("Images") + QDir::separator() + name + QStringLiteral(".bmp");
}

// Gives tileAt an object that outlives the call, since it returns a reference and has no slot to
// refer to for a bad index.
const QImage &nullImage()
{
    static const QImage none;
    return none;
}

} // namespace

// The position in this list is the tile's index, so the order must agree with tileIndex and
// BombTile: LoadTiles stores the picture of names[i] in slot i.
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
    // The length test comes before name[4] is read and also rejects longer names: "img_7" gives 7,
    // while "img_9" and "img_10" both give -1.
    if (name.size() == 5 && name.startsWith(u"img_")) {
        const char16_t digit = name[4].unicode();
        if (digit >= u'0' && digit <= u'8')
            return digit - u'0';
    }
    return -1;
}

QList<TileSet::Failure> TileSet::LoadTiles(const QDir &workingDirectory)
{
    // A later call returns here even if it passes another directory or if the first one had
    // failures, so a failed file is not tried again.
    if (m_loaded)
        return m_failures;
    const QStringList &names = tileNames();
    for (int index = 0; index < TileCount; ++index) {
        const QString &name = names[index];
        const QString path = relativePath(name);
        // The path keeps native separators for the failure text, but QDir works with forward
        // slashes, hence the conversion here.
        picturefile::Result result = picturefile::read(workingDirectory.filePath(QDir::fromNativeSeparators(path)), MaxSide);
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
        // Both values go in through a single arg call, so a "%2" inside the path would not be
        // taken for a placeholder.
        text += QStringLiteral("Impossible de lire l'image « %1 » : %2.\n").arg(failure.filePath, failure.reason);
    }
    // The working directory itself is named as the system names it, or as it
    // was at start-up once it is gone.
    const QString folder = workingDirectory.path() == QLatin1StringView(".")
                               ? workingfolder::displayPath()
                               : QDir::toNativeSeparators(workingDirectory.absolutePath());
    text += QStringLiteral("Dossier de travail : %1\n").arg(folder);
    text += failures.size() == 1 ? QStringLiteral("Une image de remplacement est utilisée.")
                                 : QStringLiteral("Des images de remplacement sont utilisées.");
    return text;
}

const QImage &TileSet::tileAt(int index) const
{
    // Catches the -1 that tileIndex gives for an unknown name, before the cast to an unsigned type
    // would turn it into a huge index.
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
    // twipsPerPixel affects the corner only; the picture is not scaled with it.
    painter.drawImage(QPoint(twips::toPixels(x, twipsPerPixel), twips::toPixels(y, twipsPerPixel)), image);
}
