#include "beeper.h"

#include <QApplication>

namespace {
bool sounding = false;  // a beep sounded and the event loop has not run since
}

void Beeper::beep()
{
    if (sounding)
        return;
    sound();
    if (QCoreApplication *app = QCoreApplication::instance()) {
        sounding = true;
        QMetaObject::invokeMethod(app, [] { sounding = false; }, Qt::QueuedConnection);
    }
}

void Beeper::sound()
{
    QApplication::beep();
}
