// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/soundthemebell.h"
#include "support/soundserver.h"

#include <QtTest>

// The bell of the desktop's sound theme, played to a real sound server with
// a null sink and recorded back from it.
class tst_SoundThemeBell : public QObject
{
    Q_OBJECT

private slots:
    void bellReachesTheSoundServer();
    void bellWithoutServerIsLostAndTheNextOneHeard();
};

void tst_SoundThemeBell::bellReachesTheSoundServer()
{
    SoundServer server;
    QVERIFY2(server.start(), qPrintable(server.why()));
    qputenv("PULSE_SERVER", server.address().toLocal8Bit());
    QVERIFY(server.startRecording());

    SoundThemeBell bell;
    bell.ring();
    bell.waitForDone();
    QVERIFY2(server.waitForSound(5000), "nothing was heard on the sound server's sink");
}

void tst_SoundThemeBell::bellWithoutServerIsLostAndTheNextOneHeard()
{
    SoundServer server;
    qputenv("PULSE_SERVER", server.address().toLocal8Bit());  // nothing there yet
    SoundThemeBell bell;
    bell.ring();
    bell.waitForDone();

    QVERIFY2(server.start(), qPrintable(server.why()));
    QVERIFY(server.startRecording());
    bell.ring();
    bell.waitForDone();
    QVERIFY2(server.waitForSound(5000), "the bell stayed silent once the sound server ran");
}

QTEST_GUILESS_MAIN(tst_SoundThemeBell)
#include "tst_soundthemebell.moc"
