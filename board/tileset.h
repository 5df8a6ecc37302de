// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/types.h"

#include <QDir>
#include <QImage>
#include <QList>
#include <QString>
#include <QStringList>
#include <QStringView>
#include <array>

class QPainter;

// The ten tile pictures of the board: img_0 to img_8 for an opened cell with
// that many bombs around it, img_bomb for a marked bomb and for the bomb that
// loses a game. They are read once from Images/ in the working directory; a
// file that cannot be read is reported and replaced by a plain drawn picture,
// so the game stays playable.
class TileSet
{
public:
    static constexpr int TileCount = 10;
    static constexpr int BombTile = 9;  // index of img_bomb; img_n has index n

    // Largest picture accepted, in pixels on each side.
    static constexpr int MaxSide = 2048;

    struct Failure
    {
        QString tileName;  // e.g. "img_3"
        QString filePath;  // as the game names it, relative: "Images/img_3.bmp" with native separators
        QString reason;    // in French, e.g. "fichier introuvable"
    };

    // Reads Images/img_0.bmp ... Images/img_8.bmp, then Images/img_bomb.bmp,
    // relative to `workingDirectory`, as bitmap files. Gives one Failure per
    // tile that could not be read (in that order), whose place a stand-in
    // takes. The set is filled once: a later call reads nothing and gives the
    // failures of the first.
    QList<Failure> LoadTiles(const QDir &workingDirectory = QDir());

    // The text to show for `failures`: one line per file, the working
    // directory, and a word on the stand-ins. Empty when there is no failure.
    static QString failureMessage(const QList<Failure> &failures, const QDir &workingDirectory);

    // The picture of a tile name; a null image for any other name, or before
    // LoadTiles.
    const QImage &GetTile(const QString &name) const;
    // The same by index (0 to 8, BombTile); a null image outside.
    const QImage &tileAt(int index) const;

    // Paints the tile at its natural size with its top-left corner at (x, y)
    // twips, copying its pixels. Nothing for an unknown name.
    void PaintTile(QPainter &painter, const QString &name, Single x, Single y, double twipsPerPixel) const;

    static const QStringList &tileNames();
    // Index of a tile name, compared exactly; -1 for any other text.
    static int tileIndex(QStringView name);

private:
    std::array<QImage, TileCount> m_tiles;
    QList<Failure> m_failures;
    bool m_loaded = false;
};
