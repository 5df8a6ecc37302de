// SPDX-License-Identifier: GPL-3.0-or-later
#include "beeper.h"

#include "soundthemebell.h"

#include <QApplication>

namespace {
bool sounding = false;  // a beep sounded and the event loop has not run since

SoundThemeBell *themeBell = nullptr;

// Made on the first bell, finished and gone with the application.
SoundThemeBell &soundThemeBell()
{
    if (!themeBell) {
        themeBell = new SoundThemeBell;
        qAddPostRoutine([] {
            delete themeBell;
            themeBell = nullptr;
        });
    }
    return *themeBell;
}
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

Beeper::Bell Beeper::bellFor(QStringView platformName)
{
    // Qt's Wayland plugins are "wayland", "wayland-egl" and the like; its
    // beep does nothing there.
    return platformName.startsWith(u"wayland") ? Bell::SoundTheme : Bell::WindowSystem;
}

void Beeper::sound()
{
    switch (bellFor(QGuiApplication::platformName())) {
    case Bell::SoundTheme:
        soundThemeBell().ring();
        break;
    case Bell::WindowSystem:
        QApplication::beep();
        break;
    }
}
