// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Drives the game from outside under a Wayland compositor, as a user would:
// sway (started by run-under-sway.sh) tells the windows and their places,
// keys go through wtype, the pointer through sway's seat commands, and what
// the screen shows is read back with grim.

#include <QImage>
#include <QProcess>
#include <QRect>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

namespace wl {

// A window as the compositor has it: its content (without the frame the
// compositor draws) in screen pixels.
struct Window
{
    QString appId;
    QString title;
    QRect content;
    bool focused = false;
    bool fullScreen = false;
    qint64 pid = 0;
};

// Runs swaymsg with the arguments; gives its standard output.
QByteArray swaymsg(const QStringList &arguments);

// The windows on the screen, in the compositor's order.
QList<Window> windows();
// Waits until `count` windows have the title; gives them (none on time-out).
QList<Window> waitForWindows(const QString &title, int count, int timeoutMs = 10000);
// Waits until fewer than `count` windows have the title.
bool waitForFewerWindows(const QString &title, int count, int timeoutMs = 10000);
// Waits until the window with the title has the size; gives its last state.
Window waitForSize(const QString &title, QSize size, int timeoutMs = 5000);

QImage screenshot();

// The keyboard: one virtual keyboard lives for the whole test (a keyboard
// that comes and goes makes the compositor drop the seat's keyboard, and the
// keys sent just after are lost); each key or text goes through wtype.
class Keyboard
{
public:
    Keyboard();
    ~Keyboard();
    bool start();
    // "ctrl+t", "Return", "Tab"...
    void key(const QString &keys);
    void type(const QString &text);

private:
    QProcess m_keepAlive;
};

// The pointer: the headless compositor's seat has none, so one virtual
// pointer device lives for the whole test; clicks go through the seat.
class Pointer
{
public:
    Pointer();
    ~Pointer();
    bool start();
    // Moves the pointer to the screen point and clicks the button (1 left, 3 right).
    void click(QPoint at, int button);
    // Presses the left button at `from`, moves the pointer to `to` in
    // `steps` steps and lets the button go there, through the device's own
    // events, which the compositor's drags follow.
    bool drag(QPoint from, QPoint to, int steps);

private:
    bool send(const QByteArray &line);

    QProcess m_device;
};

// The game, started in a fresh working directory that holds the tiles, on
// Qt's Wayland plugin, with what it prints kept.
class Game
{
public:
    Game();
    ~Game();

    bool start(const QProcessEnvironment &extra = {});
    QString workingDirectory() const { return m_dir.path(); }
    QProcess &process() { return m_process; }
    // What the game printed on its error output so far.
    QString errors();

private:
    QTemporaryDir m_dir;
    QProcess m_process;
    QByteArray m_errors;
};

} // namespace wl
