// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "service.h"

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
using ProgramStartService = Replaceable<ProgramStarter>;
inline ProgramStarter &programStarter() { return ProgramStartService::get(); }
}
