// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The click figures' view from outside the process: a connection of our own
// to the X server that moves the pointer and presses the button through the
// XTest extension, as a mouse does, and watches what the server sees of a
// window: its pixels changed (DAMAGE), the bell rung (XKB), and the answer to
// a ping (_NET_WM_PING), which the toolkit gives when its event loop reads
// the X connection again. Kept apart from the Qt code: Xlib's names clash
// with Qt's.

#include <memory>
#include <string>

namespace xclick {

// What ends a timed click.
enum class EndMark {
    // The window's pixels changed, then the ping sent after that change was
    // answered: the frame is on the server and the event loop is back.
    Pixels,
    // The bell rang, then the ping sent after it was answered: the release
    // was handled and the event loop is back.
    Bell,
};

class Driver
{
public:
    Driver();
    ~Driver();
    Driver(const Driver &) = delete;
    Driver &operator=(const Driver &) = delete;

    // Connects to the server of DISPLAY; false, with the reason, when it or
    // an extension the figures need is missing.
    bool open(std::string &error);

    // Starts watching the window's damage.
    void watch(unsigned long window);
    void unwatch(unsigned long window);

    // Moves the pointer to (x, y), presses the left button and waits until
    // the window has handled the press and drawn all it draws; then lets go
    // of the button and returns the milliseconds from sending the release
    // to the end mark, or -1 when it did not come within 10 seconds.
    // `firstMark`, when given, receives the milliseconds to the first sign of
    // the mark (the first damage, or the bell), before the ping.
    double click(unsigned long window, int x, int y, EndMark mark, double *firstMark = nullptr);

    // Waits until the window's event loop has answered a ping and nothing
    // more comes from it; drops what came before. False on a timeout.
    bool settle(unsigned long window);

private:
    struct State;
    std::unique_ptr<State> d;
};

} // namespace xclick
