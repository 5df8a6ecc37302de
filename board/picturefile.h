// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QImage>
#include <QString>

// Reading a picture that lies in the game's folder, where anything may lie:
// only an ordinary bitmap file whose header holds together and whose picture
// is at most maxSide pixels on each side is read, never a pipe or a device,
// never a picture bigger than asked for. Used for the tiles and the icon.
namespace picturefile {

// The picture, or, when there is none, why, in French.
struct Result
{
    QImage image;
    QString reason;
};

// Reads the bitmap file at path; the picture comes as opaque 32-bit pixels.
Result read(const QString &path, int maxSide);

} // namespace picturefile
