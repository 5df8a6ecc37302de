// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/beeper.h"

#include <QtTest>

// The program's beeper: the many beeps that one click of an opening asks
// for sound once; the next event's beep sounds again.
class tst_Beeper : public QObject
{
    Q_OBJECT

private slots:
    void beepsOfOneEventSoundOnce();
    void bellOfEachPlatform_data();
    void bellOfEachPlatform();
};

namespace {
// Overrides sound() to count the beeps that beep() lets through, so the tests can check the number
// without listening for anything.
class SoundCounter : public Beeper
{
public:
    int sounds = 0;

protected:
    void sound() override { ++sounds; }
};
}

void tst_Beeper::beepsOfOneEventSoundOnce()
{
    SoundCounter beeper;
    for (int i = 0; i < 1000; ++i)
        beeper.beep();
    QCOMPARE(beeper.sounds, 1);
    // beep() is expected to sound again only after the event loop has run. Without this turn the
    // count would still be 1 at the next comparison.
    QCoreApplication::processEvents();
    beeper.beep();
    // The second beep of the same turn must add nothing: the count goes from 1 to 2, not to 3.
    beeper.beep();
    QCOMPARE(beeper.sounds, 2);
    QCoreApplication::processEvents();
    beeper.beep();
    QCOMPARE(beeper.sounds, 3);
}

void tst_Beeper::bellOfEachPlatform_data()
{
    QTest::addColumn<QString>("platform");
    QTest::addColumn<Beeper::Bell>("bell");
    QTest::newRow("Qt's Wayland plugin rings the sound theme's bell") << "wayland" << Beeper::Bell::SoundTheme;
    QTest::newRow("so does its EGL variant") << "wayland-egl" << Beeper::Bell::SoundTheme;
    QTest::newRow("X11 rings the X server's bell") << "xcb" << Beeper::Bell::WindowSystem;
    // Shares its expected value with xcb, so only the two wayland names select SoundTheme here.
    QTest::newRow("a platform without a display leaves it to the toolkit") << "offscreen" << Beeper::Bell::WindowSystem;
}

void tst_Beeper::bellOfEachPlatform()
{
    QFETCH(QString, platform);
    QFETCH(Beeper::Bell, bell);
    QCOMPARE(Beeper::bellFor(platform), bell);
}

QTEST_MAIN(tst_Beeper)
#include "tst_beeper.moc"
