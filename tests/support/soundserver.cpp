// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/soundserver.h"

#include <QElapsedTimer>
#include <QStandardPaths>
#include <QThread>
#include <QtEndian>

// Runs a PulseAudio server as a child process on a socket in a temporary folder and observes what
// is played to it in two independent ways. start() must succeed first, since the recorder, the
// watcher and the probes reach the server through address(). One path reads raw samples from parec
// into m_recorded, where waitForSound() looks for a loud one; the other gathers the lines of pactl
// subscribe in m_events, where soundsCounted() counts new streams. Each path needs its own start
// call before its query.
SoundServer::SoundServer() = default;

SoundServer::~SoundServer()
{
    // The clients go before the server they are connected to. Each gets five seconds to end by
    // itself before it is killed.
    for (QProcess *p : {&m_watcher, &m_recorder, &m_server}) {
        if (p->state() != QProcess::NotRunning) {
            p->terminate();
            if (!p->waitForFinished(5000)) {
                p->kill();
                p->waitForFinished(5000);
            }
        }
    }
}

QString SoundServer::address() const
{
    return QStringLiteral("unix:") + m_dir.filePath(QStringLiteral("native"));
}

bool SoundServer::start()
{
    const QString server = QStandardPaths::findExecutable(QStringLiteral("pulseaudio"));
    const QString pactl = QStandardPaths::findExecutable(QStringLiteral("pactl"));
    if (server.isEmpty() || pactl.isEmpty()) {
        m_why = QStringLiteral("pulseaudio or pactl missing: run tools/deps.sh");
        return false;
    }
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("HOME"), m_dir.path());
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), m_dir.path());
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), m_dir.path());
    env.remove(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"));
    m_server.setProcessEnvironment(env);
    m_server.setProcessChannelMode(QProcess::MergedChannels);
    // Staying in the foreground keeps the server our own child, so state() and terminate() act on
    // it; -n skips the default script, leaving just the two modules loaded here.
    m_server.start(server, {QStringLiteral("-n"), QStringLiteral("--daemonize=no"), QStringLiteral("--exit-idle-time=-1"),
                            QStringLiteral("--disable-shm=yes"), QStringLiteral("--use-pid-file=no"),
                            QStringLiteral("--load=module-null-sink sink_name=test_null"),
                            QStringLiteral("--load=module-native-protocol-unix auth-anonymous=1 socket=")
                                + m_dir.filePath(QStringLiteral("native"))});
    if (!m_server.waitForStarted(10000)) {
        m_why = QStringLiteral("pulseaudio did not start");
        return false;
    }
    QElapsedTimer timer;
    timer.start();
    // A started process may not have its socket open yet, so pactl is retried until it gets an
    // answer; a server that has exited ends the wait early.
    while (timer.elapsed() < 10000) {
        QProcess info;
        info.setProcessEnvironment(env);
        info.start(pactl, {QStringLiteral("--server=") + address(), QStringLiteral("info")});
        if (info.waitForFinished(5000) && info.exitStatus() == QProcess::NormalExit && info.exitCode() == 0)
            return true;
        if (m_server.state() == QProcess::NotRunning)
            break;
        QThread::msleep(50);
    }
    m_why = QStringLiteral("pulseaudio did not answer: ") + QString::fromLocal8Bit(m_server.readAll());
    return false;
}

bool SoundServer::startRecording()
{
    m_recorder.start(QStringLiteral("parec"),
                     {QStringLiteral("--server=") + address(), QStringLiteral("--device=test_null.monitor"),
                      QStringLiteral("--raw"), QStringLiteral("--format=s16le"), QStringLiteral("--channels=1"),
                      QStringLiteral("--rate=8000"), QStringLiteral("--latency-msec=20")});
    // Recording has begun once the first (silent) samples come.
    return m_recorder.waitForStarted(10000) && m_recorder.waitForReadyRead(10000);
}

bool SoundServer::waitForSound(int timeoutMs)
{
    QElapsedTimer timer;
    timer.start();
    // Byte offset of the first sample not yet examined. A read may end in mid-sample: with 5
    // bytes, offsets 0 and 2 are checked and offset 4 waits for its second byte. Each call starts
    // again at 0, so a sound recorded earlier is found again.
    qsizetype looked = 0;
    while (timer.elapsed() < timeoutMs) {
        m_recorder.waitForReadyRead(100);
        m_recorded += m_recorder.readAllStandardOutput();
        for (; looked + 1 < m_recorded.size(); looked += 2) {
            const qint16 sample = qFromLittleEndian<qint16>(m_recorded.constData() + looked);
            // Widened to int first, because the magnitude of -32768 does not fit in 16 bits.
            if (qAbs(int(sample)) > 1000)
                return true;
        }
    }
    return false;
}

bool SoundServer::startCounting()
{
    // The server tells each new stream ("sink-input") to its subscribers.
    m_watcher.start(QStringLiteral("pactl"), {QStringLiteral("--server=") + address(), QStringLiteral("subscribe")});
    if (!m_watcher.waitForStarted(10000))
        return false;
    // Subscribed once it answers a request made after it: a module loaded
    // and unloaded again shows on it.
    QProcess probe;
    probe.start(QStringLiteral("pactl"), {QStringLiteral("--server=") + address(), QStringLiteral("load-module"),
                                          QStringLiteral("module-null-sink"), QStringLiteral("sink_name=probe")});
    if (!probe.waitForFinished(10000) || probe.exitCode() != 0)
        return false;
    // load-module prints the new module's index, which unload-module needs.
    const QByteArray index = probe.readAllStandardOutput().trimmed();
    probe.start(QStringLiteral("pactl"), {QStringLiteral("--server=") + address(), QStringLiteral("unload-module"),
                                          QString::fromLatin1(index)});
    probe.waitForFinished(10000);
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < 10000 && !m_events.contains("'remove' on module")) {
        m_watcher.waitForReadyRead(100);
        m_events += m_watcher.readAllStandardOutput();
    }
    // Drops the probe's own events, so counting starts from nothing.
    m_events.clear();
    return timer.elapsed() < 10000;
}

int SoundServer::soundsCounted(int settleMs)
{
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < settleMs) {
        m_watcher.waitForReadyRead(50);
        m_events += m_watcher.readAllStandardOutput();
    }
    m_events += m_watcher.readAllStandardOutput();
    // m_events is kept between calls, so the count is a running total: one sound, then another,
    // gives 1 and then 2.
    return int(m_events.count("Event 'new' on sink-input"));
}
