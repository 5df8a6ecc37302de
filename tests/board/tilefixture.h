#pragma once

// Files for the tile tests: the source tree's shipped tiles, and small
// helpers to write files and lay out a working directory.

#include "board/tileset.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>

namespace tilefixture {

inline QDir sourceDir()
{
    return QDir(qEnvironmentVariable("VORANDEL_SOURCE_DIR"));
}

inline QDir shippedImages()
{
    return QDir(sourceDir().filePath(QStringLiteral("Images")));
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
    for (const QString &name : TileSet::tileNames()) {
        const QString file = QStringLiteral("Images/") + name + QStringLiteral(".bmp");
        if (!QFile::copy(sourceDir().filePath(file), workingDirectory.filePath(file)))
            return false;
    }
    return true;
}

} // namespace tilefixture
