#pragma once

#include "service.h"

// The system beep. The program's own merges the beeps asked for while one
// event is handled into one sound: the window system could not play them
// apart, and sending each one to it would stall a large opening.
class Beeper
{
public:
    virtual ~Beeper() = default;
    virtual void beep();

protected:
    // Sounds one beep now.
    virtual void sound();
};

namespace platform {
using BeeperService = Replaceable<Beeper>;
inline Beeper &beeper() { return BeeperService::get(); }
}
