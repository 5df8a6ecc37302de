// SPDX-License-Identifier: GPL-3.0-or-later
#include "e2edriver.h"
#include "outside.h"

#include <QGuiApplication>
#include <QRegularExpression>
#include <QScreen>
#include <QThread>
#include <QtTest>

namespace e2e {

// Finds, measures and steers another program's windows by running xdotool, xwininfo and xprop as
// child processes and parsing the text they print; pictures come through Qt's own screen grab.
// Window ids travel as the strings xdotool prints: a search yields them, and the geometry, input
// and grab functions take them back. Game launches the program in a temporary directory and keeps
// the id of its main window for those functions to act on.
QString xdotool(const QStringList &arguments, int *exitCode)
{
    QProcess p;
    p.start(QStringLiteral("xdotool"), arguments);
    p.waitForFinished(15000);
    if (exitCode)
        *exitCode = p.exitCode();
    return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
}

QStringList visibleWindows(const QString &titleRegex)
{
    const QString out = xdotool({"search", "--onlyvisible", "--name", titleRegex});
    // Splitting an empty string gives one empty entry, which would count as a window.
    return out.isEmpty() ? QStringList() : out.split(QLatin1Char('\n'));
}

QStringList waitForWindows(const QString &titleRegex, int count, int timeoutMs)
{
    QStringList ids;
    // Each poll replaces ids, so the list returned is the one that met the count, and it may hold
    // more than count ids.
    if (!waitUntil([&] { return (ids = visibleWindows(titleRegex)).size() >= count; }, timeoutMs))
        return {};
    // Give the window a moment to draw its first frame.
    QTest::qWait(150);
    return ids;
}

bool waitForFewerWindows(const QString &titleRegex, int count, int timeoutMs)
{
    return waitUntil([&] { return visibleWindows(titleRegex).size() < count; }, timeoutMs);
}

QRect windowGeometry(const QString &id)
{
    const QString out = xdotool({"getwindowgeometry", "--shell", id});
    QMap<QString, int> v;
    for (const QString &line : out.split(QLatin1Char('\n'))) {
        const QStringList kv = line.split(QLatin1Char('='));
        // A usable line looks like WIDTH=400. A key that was not printed reads as 0 below.
        if (kv.size() == 2)
            v[kv[0]] = kv[1].toInt();
    }
    return QRect(v.value("X"), v.value("Y"), v.value("WIDTH"), v.value("HEIGHT"));
}

namespace {

QString run(const QString &program, const QStringList &arguments)
{
    QProcess p;
    p.start(program, arguments);
    p.waitForFinished(15000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

// The numbers after the '=' of an xprop answer ("NAME(CARDINAL) = 1, 2").
QList<int> cardinals(const QString &answer)
{
    QList<int> numbers;
    const qsizetype at = answer.indexOf(QLatin1Char('='));
    if (at < 0)
        return numbers;
    for (const QString &part : answer.mid(at + 1).split(QLatin1Char(','))) {
        bool ok = false;
        const int n = part.trimmed().toInt(&ok);
        // One part that is no number voids the whole list, so callers need to check only its size.
        if (!ok)
            return {};
        numbers << n;
    }
    return numbers;
}

} // namespace

QRect clientGeometry(const QString &id)
{
    const QString out = run(QStringLiteral("xwininfo"), {QStringLiteral("-id"), id});
    // The optional minus keeps positions left of or above the screen's origin. A label that is not
    // found gives 0.
    const auto value = [&out](const char *label) {
        const QRegularExpression re(QStringLiteral("%1:\\s*(-?\\d+)").arg(QLatin1StringView(label)));
        return re.match(out).captured(1).toInt();
    };
    return QRect(value("Absolute upper-left X"), value("Absolute upper-left Y"), value("Width"), value("Height"));
}

QMargins frameExtents(const QString &id)
{
    const QList<int> n = cardinals(run(QStringLiteral("xprop"), {QStringLiteral("-id"), id, QStringLiteral("_NET_FRAME_EXTENTS")}));
    // QMargins takes left, top, right, bottom, hence the swapped indexes: 1, 2, 20, 4 becomes
    // QMargins(1, 20, 2, 4).
    return n.size() == 4 ? QMargins(n[0], n[2], n[1], n[3]) : QMargins();  // left, right, top, bottom
}

QRect outerGeometry(const QString &id)
{
    return clientGeometry(id).marginsAdded(frameExtents(id));
}

QRect workArea()
{
    const QList<int> n = cardinals(run(QStringLiteral("xprop"), {QStringLiteral("-root"), QStringLiteral("_NET_WORKAREA")}));
    // The property holds four numbers per desktop; the first four belong to the first desktop.
    if (n.size() >= 4)
        return QRect(n[0], n[1], n[2], n[3]);
    return QGuiApplication::primaryScreen()->geometry();
}

bool windowManagerRuns()
{
    return run(QStringLiteral("xprop"), {QStringLiteral("-root"), QStringLiteral("_NET_SUPPORTING_WM_CHECK")})
        .contains(QStringLiteral("window id"));
}

QImage grabWindow(const QString &id)
{
    QTest::qWait(100);  // let the game finish drawing what it scheduled
    // The id must be decimal, as xdotool prints it. RGB32 is also the format of referenceTiles(),
    // so pixels compare directly.
    return QGuiApplication::primaryScreen()->grabWindow(WId(id.toULongLong())).toImage().convertToFormat(QImage::Format_RGB32);
}

QImage grabScreen()
{
    return QGuiApplication::primaryScreen()->grabWindow(0).toImage();
}

void focus(const QString &id)
{
    // With --sync xdotool returns once the window has the focus; key() and type() name no window
    // and rely on that.
    xdotool({"windowfocus", "--sync", id});
}

void key(const QString &id, const QString &keys)
{
    focus(id);
    xdotool({"key", "--clearmodifiers", keys});
}

void type(const QString &id, const QString &text)
{
    focus(id);
    xdotool({"type", "--delay", "20", text});
}

void click(const QString &id, QPoint at, int button)
{
    xdotool({"mousemove", "--window", id, QString::number(at.x()), QString::number(at.y())});
    xdotool({"click", QString::number(button)});
}

void drag(const QString &id, QPoint from, QPoint to, int button)
{
    xdotool({"mousemove", "--window", id, QString::number(from.x()), QString::number(from.y())});
    // The X server holds the button down between these separate xdotool runs, so the move in
    // between is a drag.
    xdotool({"mousedown", QString::number(button)});
    xdotool({"mousemove", "--window", id, QString::number(to.x()), QString::number(to.y())});
    xdotool({"mouseup", QString::number(button)});
}

void wheel(const QString &id, QPoint at, int notches, bool across)
{
    xdotool({"mousemove", "--window", id, QString::number(at.x()), QString::number(at.y())});
    QStringList arguments;
    if (across)
        arguments << "keydown" << "shift";
    // X reports wheel turns as clicks of button 4 (up) and 5 (down): notches -2 clicks button 4
    // twice. Shift goes down and up in the same xdotool run.
    arguments << "click" << "--repeat" << QString::number(qAbs(notches)) << "--delay" << "10"
              << (notches > 0 ? "5" : "4");
    if (across)
        arguments << "keyup" << "shift";
    xdotool(arguments);
}

bool setBoardSize(const QString &mainWindow, int width, int height)
{
    key(mainWindow, QStringLiteral("ctrl+t"));
    const QStringList dialog = waitForWindows(QStringLiteral("^Changer la taille de l'aire de jeu$"), 1);
    if (dialog.isEmpty())
        return false;
    // The width box has the focus, its text selected.
    key(dialog.first(), QStringLiteral("ctrl+a"));
    type(dialog.first(), QString::number(width));
    key(dialog.first(), QStringLiteral("Tab"));
    key(dialog.first(), QStringLiteral("ctrl+a"));
    type(dialog.first(), QString::number(height));
    key(dialog.first(), QStringLiteral("Return"));
    // True says that the dialog closed, not that the board took the size.
    return waitForFewerWindows(QStringLiteral("^Changer la taille de l'aire de jeu$"), 1);
}

Game::Game() = default;

Game::~Game()
{
    // The process ends here, before the members go: m_dir, declared first, is destroyed last and
    // removes the folder the game ran in.
    if (m_process.state() != QProcess::NotRunning) {
        m_process.kill();
        m_process.waitForFinished(5000);
    }
}

bool Game::start(const QProcessEnvironment &extra)
{
    stageTiles(m_dir.path());

    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // xdotool sees only X windows, so the game must not pick another platform. Set before the
    // loop, this can still be overridden by extra.
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    for (const QString &key : extra.keys())
        env.insert(key, extra.value(key));
    m_process.setProcessEnvironment(env);
    m_process.setWorkingDirectory(m_dir.path());
    m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    m_process.start(qEnvironmentVariable("VORANDEL_EXE"), {});
    if (!m_process.waitForStarted(10000))
        return false;
    // The anchors keep out longer titles that merely contain the name. On time-out the process
    // keeps running until the destructor kills it.
    const QStringList ids = waitForWindows(QStringLiteral("^Vorandel$"), 1, 20000);
    if (ids.isEmpty())
        return false;
    m_window = ids.first();
    return true;
}

QList<QImage> referenceTiles()
{
    const QDir images(qEnvironmentVariable("VORANDEL_SOURCE_DIR") + QStringLiteral("/Images"));
    QList<QImage> tiles;
    // The order makes the index the tile's number: 0 to 8, then the bomb at 9. An unreadable file
    // leaves a null image in its place, so the others keep their index.
    for (const char *name : {"img_0", "img_1", "img_2", "img_3", "img_4", "img_5", "img_6", "img_7", "img_8", "img_bomb"})
        tiles << QImage(images.filePath(QString::fromLatin1(name) + QStringLiteral(".bmp"))).convertToFormat(QImage::Format_RGB32);
    return tiles;
}

} // namespace e2e
