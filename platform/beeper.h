// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "service.h"

#include <QStringView>

// The system beep. The program's own merges the beeps asked for while one
// event is handled into one sound: the window system could not play them
// apart, and sending each one to it would stall a large opening.
class Beeper
{
public:
    virtual ~Beeper() = default;
    virtual void beep();

    // Where the beep sounds on a platform of the toolkit: the window
    // system's own bell (X11), or, where the window system has none
    // (Wayland), the bell of the desktop's sound theme.
    enum class Bell { WindowSystem, SoundTheme };
    static Bell bellFor(QStringView platformName);

protected:
    // Sounds one beep now.
    virtual void sound();
};

namespace platform {
using BeeperService = Replaceable<Beeper>;
inline Beeper &beeper() { return BeeperService::get(); }
}
