// SPDX-License-Identifier: GPL-3.0-or-later
#include "programstart.h"

#include <QProcess>

// Launches a detached process through QProcess, refusing an empty path beforehand.
bool ProgramStarter::startDetached(const QString &program)
{
    if (program.isEmpty())
        return false;
    return QProcess::startDetached(program, {});
}
