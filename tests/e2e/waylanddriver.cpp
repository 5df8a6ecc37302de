// SPDX-License-Identifier: GPL-3.0-or-later
#include "waylanddriver.h"
#include "outside.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QtTest>

namespace wl {

namespace {

// Blocks until the program ends, at most 15 s, so commands issued one after another take effect in
// that order. A program that fails to start just gives empty output.
QByteArray run(const QString &program, const QStringList &arguments, int *exitCode = nullptr)
{
    QProcess p;
    p.start(program, arguments);
    p.waitForFinished(15000);
    if (exitCode)
        *exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    return p.readAllStandardOutput();
}

// Walks the tree depth first: a node goes into the list before its children, and tiled children
// before floating ones. Workspaces and other nodes that are no windows are only passed through.
void collect(const QJsonObject &node, QList<Window> &out)
{
    // The ending matches both "con" and "floating_con", so tiled and floating windows count alike.
    if (node.contains(QStringLiteral("app_id")) && node.value(QStringLiteral("type")).toString().endsWith(QStringLiteral("con"))) {
        const QJsonObject rect = node.value(QStringLiteral("rect")).toObject();
        const QJsonObject inner = node.value(QStringLiteral("window_rect")).toObject();
        Window w;
        w.appId = node.value(QStringLiteral("app_id")).toString();
        w.title = node.value(QStringLiteral("name")).toString();
        // window_rect is relative to rect, so the two origins add up: rect x 100 and window_rect x
        // 2 put the content at x 102. The size is the inner one alone.
        w.content = QRect(rect.value(QStringLiteral("x")).toInt() + inner.value(QStringLiteral("x")).toInt(),
                          rect.value(QStringLiteral("y")).toInt() + inner.value(QStringLiteral("y")).toInt(),
                          inner.value(QStringLiteral("width")).toInt(), inner.value(QStringLiteral("height")).toInt());
        w.focused = node.value(QStringLiteral("focused")).toBool();
        w.fullScreen = node.value(QStringLiteral("fullscreen_mode")).toInt() != 0;
        w.pid = node.value(QStringLiteral("pid")).toInteger();
        out << w;
    }
    for (const char *children : {"nodes", "floating_nodes"})
        for (const QJsonValue child : node.value(QString::fromLatin1(children)).toArray())
            collect(child.toObject(), out);
}

} // namespace

QByteArray swaymsg(const QStringList &arguments)
{
    return run(QStringLiteral("swaymsg"), arguments);
}

QList<Window> windows()
{
    QList<Window> out;
    collect(QJsonDocument::fromJson(swaymsg({QStringLiteral("-t"), QStringLiteral("get_tree")})).object(), out);
    return out;
}

static QList<Window> titled(const QString &title)
{
    QList<Window> out;
    for (const Window &w : windows())
        if (w.title == title)
            out << w;
    return out;
}

// More than `count` windows also end the wait. The list is read again after the pause, so it can
// differ from the one that ended it.
QList<Window> waitForWindows(const QString &title, int count, int timeoutMs)
{
    if (!e2e::waitUntil([&] { return titled(title).size() >= count; }, timeoutMs))
        return {};
    QTest::qWait(200);  // its first frame
    return titled(title);
}

bool waitForFewerWindows(const QString &title, int count, int timeoutMs)
{
    return e2e::waitUntil([&] { return titled(title).size() < count; }, timeoutMs);
}

// A time-out is not reported: the caller has to compare the size itself. If no window ever had the
// title, the result is a default Window with an empty title.
Window waitForSize(const QString &title, QSize size, int timeoutMs)
{
    Window last;
    e2e::waitUntil(
        [&] {
            const QList<Window> found = titled(title);
            if (found.isEmpty())
                return false;
            last = found.first();
            return last.content.size() == size;
        },
        timeoutMs);
    return last;
}

QImage screenshot()
{
    QTest::qWait(150);  // let what was scheduled reach the screen
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("screen.png"));
    run(QStringLiteral("grim"), {file});
    // The image is loaded before `dir` goes and takes the file with it. The fixed format lets
    // callers read pixels the same way whatever grim wrote; without a file the image is null.
    return QImage(file).convertToFormat(QImage::Format_RGB32);
}

Keyboard::Keyboard() = default;

Keyboard::~Keyboard()
{
    if (m_keepAlive.state() != QProcess::NotRunning) {
        m_keepAlive.closeWriteChannel();  // wtype types nothing and leaves
        if (!m_keepAlive.waitForFinished(5000))
            m_keepAlive.kill();
        // kill() does not wait, so this second wait lets the process really end before QProcess is
        // destroyed.
        m_keepAlive.waitForFinished(5000);
    }
}

bool Keyboard::start()
{
    // Reads its text up to the end of its input, which never comes until
    // the test ends; its keyboard stays meanwhile.
    m_keepAlive.start(QStringLiteral("wtype"), {QStringLiteral("-")});
    if (!m_keepAlive.waitForStarted(5000))
        return false;
    QTest::qWait(300);
    // wtype leaves early if it cannot set up its keyboard, so having started is not enough: it
    // must still run after the pause.
    return m_keepAlive.state() == QProcess::Running;
}

// Modifiers go down before the key and up after it: "ctrl+t" becomes -M ctrl -k t -m ctrl, and
// "Return" just -k Return.
void Keyboard::key(const QString &keys)
{
    QStringList parts = keys.split(QLatin1Char('+'));
    const QString last = parts.takeLast();
    QStringList arguments;
    for (const QString &modifier : parts)
        arguments << QStringLiteral("-M") << modifier;
    arguments << QStringLiteral("-k") << last;
    for (const QString &modifier : parts)
        arguments << QStringLiteral("-m") << modifier;
    run(QStringLiteral("wtype"), arguments);
    QTest::qWait(100);
}

void Keyboard::type(const QString &text)
{
    // The "--" keeps a text that begins with a dash from being read as an option.
    run(QStringLiteral("wtype"), {QStringLiteral("--"), text});
    QTest::qWait(100);
}

Pointer::Pointer() = default;

Pointer::~Pointer()
{
    if (m_device.state() != QProcess::NotRunning) {
        // The end of input ends the device program's read loop, and it then destroys its pointer
        // itself.
        m_device.closeWriteChannel();
        if (!m_device.waitForFinished(5000))
            m_device.kill();
        m_device.waitForFinished(5000);
    }
}

bool Pointer::start()
{
    m_device.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    m_device.start(qEnvironmentVariable("VORANDEL_POINTER"), {});
    if (!m_device.waitForStarted(5000) || !m_device.waitForReadyRead(5000))
        return false;
    // "ready" comes only after a round trip to the compositor, so the device has been announced by
    // the time clicks are sent.
    return m_device.readLine().trimmed() == "ready";
}

void Pointer::click(QPoint at, int button)
{
    const QString seat = QStringLiteral("seat seat0 cursor ");
    const QString name = QStringLiteral("button%1").arg(button);
    swaymsg({seat + QStringLiteral("set %1 %2").arg(at.x()).arg(at.y())});
    swaymsg({seat + QStringLiteral("press ") + name});
    swaymsg({seat + QStringLiteral("release ") + name});
}

// One line out, one "ok" back: the answer means the compositor has handled the event, and reading
// it here keeps it from being taken for the next line's.
bool Pointer::send(const QByteArray &line)
{
    m_device.write(line + '\n');
    if (!m_device.waitForBytesWritten(5000))
        return false;
    // Output can arrive in pieces, so this waits for a whole line, up to 5 s for each piece.
    while (!m_device.canReadLine())
        if (!m_device.waitForReadyRead(5000))
            return false;
    return m_device.readLine().trimmed() == "ok";
}

bool Pointer::drag(QPoint from, QPoint to, int steps)
{
    // The one output of run-under-sway.sh.
    const auto move = [this](QPoint at) { return send("move " + QByteArray::number(at.x()) + ' ' + QByteArray::number(at.y()) + " 1280 1024"); };
    bool ok = move(from) && send("press 1");
    for (int step = 1; ok && step <= steps; ++step) {
        // Each point is counted from `from`, so rounding does not add up and the last step lands
        // exactly on `to`: from x 100 to x 200 in 4 steps gives 125, 150, 175, 200.
        ok = move(from + (to - from) * step / steps);
        QTest::qWait(30);
    }
    // The release stands first so that it is sent even after a failed move; with `ok` in front,
    // the button would stay down.
    return send("release 1") && ok;
}

Game::Game() = default;

Game::~Game()
{
    // The body runs before the members are destroyed, so the game has ended before its working
    // directory is removed.
    if (m_process.state() != QProcess::NotRunning) {
        m_process.kill();
        m_process.waitForFinished(5000);
    }
}

bool Game::start(const QProcessEnvironment &extra)
{
    e2e::stageTiles(m_dir.path());

    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("wayland"));
    // Inserted last, so `extra` wins over the inherited environment and even over the platform set
    // above.
    for (const QString &key : extra.keys())
        env.insert(key, extra.value(key));
    m_process.setProcessEnvironment(env);
    m_process.setWorkingDirectory(m_dir.path());
    m_process.setReadChannel(QProcess::StandardError);
    m_process.start(qEnvironmentVariable("VORANDEL_EXE"), {});
    if (!m_process.waitForStarted(10000))
        return false;
    return !waitForWindows(QStringLiteral("Vorandel"), 1, 20000).isEmpty();
}

QString Game::errors()
{
    // Reading empties the process's buffer, so the output is gathered in m_errors and each call
    // gives all of it again. Decoding the whole keeps a character split between two reads intact.
    m_errors += m_process.readAllStandardError();
    return QString::fromLocal8Bit(m_errors);
}

} // namespace wl
