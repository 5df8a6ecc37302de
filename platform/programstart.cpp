#include "programstart.h"

#include <QProcess>

bool ProgramStarter::startDetached(const QString &program)
{
    if (program.isEmpty())
        return false;
    return QProcess::startDetached(program, {});
}

namespace platform {
namespace {
ProgramStarter *current = nullptr;
}

ProgramStarter &programStarter()
{
    static ProgramStarter own;
    return current ? *current : own;
}

void setProgramStarter(ProgramStarter *starter)
{
    current = starter;
}
} // namespace platform
