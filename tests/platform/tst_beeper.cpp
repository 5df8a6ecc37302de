#include "platform/beeper.h"

#include <QtTest>

// The program's beeper: the many beeps that one click of an opening asks
// for sound once; the next event's beep sounds again.
class tst_Beeper : public QObject
{
    Q_OBJECT

private slots:
    void beepsOfOneEventSoundOnce();
};

namespace {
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
    QCoreApplication::processEvents();
    beeper.beep();
    beeper.beep();
    QCOMPARE(beeper.sounds, 2);
    QCoreApplication::processEvents();
    beeper.beep();
    QCOMPARE(beeper.sounds, 3);
}

QTEST_MAIN(tst_Beeper)
#include "tst_beeper.moc"
