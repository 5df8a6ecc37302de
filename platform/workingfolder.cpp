// SPDX-License-Identifier: GPL-3.0-or-later
#include "workingfolder.h"

#include <QDir>

#include <cerrno>

#include <unistd.h>

namespace workingfolder {
namespace {

QString &remembered()
{
    static QString path;
    return path;
}

} // namespace

void remember()
{
    remembered() = QDir::currentPath();
}

QString displayPath()
{
    const QString now = QDir::currentPath();
    return QDir::toNativeSeparators(now.isEmpty() ? remembered() : now);
}

bool isGone()
{
    // The system refuses to name a working directory that has been removed.
    char buffer[4096];
    return ::getcwd(buffer, sizeof buffer) == nullptr && errno == ENOENT;
}

} // namespace workingfolder
