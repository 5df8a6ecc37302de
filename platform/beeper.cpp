#include "beeper.h"

#include <QApplication>

void Beeper::beep()
{
    QApplication::beep();
}

namespace platform {
namespace {
Beeper *current = nullptr;
}

Beeper &beeper()
{
    static Beeper system;
    return current ? *current : system;
}

void setBeeper(Beeper *b)
{
    current = b;
}
} // namespace platform
