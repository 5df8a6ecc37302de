// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Files for the tile tests: the source tree's shipped tiles, small helpers to
// write files and lay out a working directory, and what a case may put under
// a tile's file name.

#include "board/tileart.h"
#include "board/tileset.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QMetaType>
#include <QString>
#include <QTemporaryDir>

#include <functional>
#include <sys/stat.h>

namespace tilefixture {

inline QDir sourceDir()
{
    return QDir(qEnvironmentVariable("VORANDEL_SOURCE_DIR"));
}

inline QDir shippedImages()
{
    return QDir(sourceDir().filePath(QStringLiteral("Images")));
}

// Where the tile of that name lies under a working directory.
inline QString tileFile(const QDir &workingDirectory, const QString &name)
{
    return workingDirectory.filePath(QStringLiteral("Images/") + name + QStringLiteral(".bmp"));
}

inline bool writeAll(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

// A working directory holding a copy of the shipped tiles.
inline bool copyShippedTiles(const QDir &workingDirectory)
{
    if (!workingDirectory.mkpath(QStringLiteral("Images")))
        return false;
    for (const QString &name : TileSet::tileNames())
        if (!QFile::copy(tileFile(sourceDir(), name), tileFile(workingDirectory, name)))
            return false;
    return true;
}

// A fresh temporary working directory holding a copy of the shipped tiles,
// removed when it goes.
class ShippedTileFolder
{
public:
    ShippedTileFolder() : m_ready(m_work.isValid() && copyShippedTiles(dir())) {}

    // False when the folder could not be made or the tiles copied.
    bool isReady() const { return m_ready; }
    QString path() const { return m_work.path(); }
    QDir dir() const { return QDir(m_work.path()); }
    QString tile(const QString &name) const { return tileFile(dir(), name); }

private:
    QTemporaryDir m_work;
    bool m_ready;
};

// The picture that stands in for the tile at index when its file cannot be read.
inline QImage standIn(int index)
{
    return index == TileSet::BombTile ? tileart::standInBomb() : tileart::standInNumber(index);
}

// What a case puts under a file name, given its path; false when that failed.
using Setup = std::function<bool(const QString &path)>;

inline Setup writing(const QByteArray &bytes)
{
    return [bytes](const QString &path) { return writeAll(path, bytes); };
}

inline Setup removing()
{
    return [](const QString &path) { return QFile::remove(path); };
}

inline Setup folderInstead()
{
    return [](const QString &path) { return QFile::remove(path) && QDir().mkpath(path); };
}

inline Setup namedPipeInstead()
{
    return [](const QString &path) { return QFile::remove(path) && ::mkfifo(QFile::encodeName(path).constData(), 0644) == 0; };
}

inline Setup linkToADeviceInstead()
{
    return [](const QString &path) { return QFile::remove(path) && QFile::link(QStringLiteral("/dev/zero"), path); };
}

} // namespace tilefixture

Q_DECLARE_METATYPE(tilefixture::Setup)
