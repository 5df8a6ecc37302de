// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// A private PulseAudio server with one null sink, for tests that check a
// sound reaches a sound server: the server runs in a folder of its own, and
// whatever is played to its sink can be recorded from the sink's monitor.

#include <QByteArray>
#include <QProcess>
#include <QString>
#include <QTemporaryDir>

class SoundServer
{
public:
    SoundServer();
    ~SoundServer();

    // Starts the server; false, with why(), when it did not come up.
    bool start();
    // The address to give clients in PULSE_SERVER.
    QString address() const;
    QString why() const { return m_why; }

    // Records the sink's monitor from now on.
    bool startRecording();
    // Waits until the recording holds a sound louder than silence.
    bool waitForSound(int timeoutMs);

    // Counts the sounds played to the server from now on: each sound is a
    // stream of its own on the server, counted as it begins.
    bool startCounting();
    // The sounds counted so far, once `settleMs` have passed for any still
    // on their way.
    int soundsCounted(int settleMs);

private:
    QTemporaryDir m_dir;
    QProcess m_server;
    QProcess m_recorder;
    QProcess m_watcher;
    QByteArray m_events;
    QByteArray m_recorded;
    QString m_why;
};
