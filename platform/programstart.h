#pragma once

#include <QString>

// Starts another program without waiting for it. The program is named by a
// path, exactly as given: no shell, no splitting into arguments, no arguments.
class ProgramStarter
{
public:
    virtual ~ProgramStarter() = default;
    // True when the program was started.
    virtual bool startDetached(const QString &program);
};

namespace platform {
ProgramStarter &programStarter();
// nullptr restores the program's own starter.
void setProgramStarter(ProgramStarter *starter);
}
