#pragma once

// The system beep.
class Beeper
{
public:
    virtual ~Beeper() = default;
    virtual void beep();
};

namespace platform {
Beeper &beeper();
// nullptr restores the toolkit's beep.
void setBeeper(Beeper *beeper);
}
