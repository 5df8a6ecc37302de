#include "programstart.h"

#include <QProcess>

bool ProgramStarter::startDetached(const QString &program)
{
    if (program.isEmpty())
        return false;
    return QProcess::startDetached(program, {});
}
