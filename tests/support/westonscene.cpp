// SPDX-License-Identifier: GPL-3.0-or-later
#include "westonscene.h"

#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

namespace weston {

namespace {
// The tools reach the weston of VORANDEL_WESTON_DISPLAY when it is set (a
// weston in a window of another compositor), else that of WAYLAND_DISPLAY.
void toWeston(QProcess &tool)
{
    const QString display = qEnvironmentVariable("VORANDEL_WESTON_DISPLAY");
    if (display.isEmpty())
        return;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("WAYLAND_DISPLAY"), display);
    tool.setProcessEnvironment(env);
}
} // namespace

QList<Window> windows()
{
    // The tool prints the scene at once and then listens on; it is stopped
    // once the scene has come. The program's events go on meanwhile (its
    // windows reach the compositor only through them).
    QProcess debug;
    toWeston(debug);
    debug.start(QStringLiteral("weston-debug"), {QStringLiteral("scene-graph")});
    QByteArray out;
    QElapsedTimer timer;
    timer.start();
    qint64 lastGrowth = 0;
    while (timer.elapsed() < 3000 && (out.isEmpty() || timer.elapsed() - lastGrowth < 100)) {
        QTest::qWait(20);
        const QByteArray more = debug.readAllStandardOutput();
        if (!more.isEmpty()) {
            out += more;
            lastGrowth = timer.elapsed();
        }
    }
    debug.kill();
    debug.waitForFinished(1000);
    const QString scene = QString::fromUtf8(out);
    // View 0 (role xdg_toplevel, PID 1, surface ID 20, top-level window 'Title' of app, 0x...):
    //         position: (665, 115) -> (1073, 239)
    static const QRegularExpression view(
        QStringLiteral(R"(role xdg_toplevel,[^\n]*top-level window '(.*)' of [^\n]*\n\s*position: \((-?\d+), (-?\d+)\) -> \((-?\d+), (-?\d+)\))"));
    QList<Window> found;
    for (auto match = view.globalMatch(scene); match.hasNext();) {
        const QRegularExpressionMatch m = match.next();
        const QPoint from(m.captured(2).toInt(), m.captured(3).toInt());
        const QPoint to(m.captured(4).toInt(), m.captured(5).toInt());
        found.append({m.captured(1), QRect(from, QSize(to.x() - from.x(), to.y() - from.y()))});
    }
    return found;
}

Window window(const QString &title)
{
    for (const Window &w : windows())
        if (w.title == title)
            return w;
    return {};
}

Window waitForSurfaceSize(const QString &title, QSize size, int timeoutMs)
{
    QElapsedTimer timer;
    timer.start();
    Window seen;
    do {
        seen = window(title);
        if (seen.surface.size() == size)
            break;
        QTest::qWait(50);
    } while (timer.elapsed() < timeoutMs);
    return seen;
}

QImage screenshot()
{
    // The tool writes its picture into the folder it runs in.
    QTemporaryDir dir;
    QProcess shooter;
    toWeston(shooter);
    shooter.setWorkingDirectory(dir.path());
    shooter.start(QStringLiteral("weston-screenshooter"), QStringList());
    if (!shooter.waitForFinished(10000) || shooter.exitCode() != 0)
        return {};
    const QStringList pictures = QDir(dir.path()).entryList({QStringLiteral("*.png")});
    return pictures.isEmpty() ? QImage() : QImage(dir.filePath(pictures.first())).convertToFormat(QImage::Format_RGB32);
}

} // namespace weston
