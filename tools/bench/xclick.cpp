// SPDX-License-Identifier: GPL-3.0-or-later
#include "xclick.h"

#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/extensions/Xdamage.h>

#include <poll.h>

#include <chrono>
#include <map>

namespace xclick {

namespace {

using Clock = std::chrono::steady_clock;

double msBetween(Clock::time_point from, Clock::time_point to)
{
    // A floating-point duration keeps the fraction: 1,250 microseconds come out as 1.25, where a
    // cast to whole milliseconds would give 1.
    return std::chrono::duration<double, std::milli>(to - from).count();
}

} // namespace

// What the driver keeps between calls. The display stays null until open() connects, and the
// destructor relies on that to know whether there is anything to release.
struct Driver::State
{
    Display *display = nullptr;
    Window root = 0;
    int damageEvent = 0;
    // The server assigns extension event numbers at run time, so open() fills this in. XKB sends
    // its events under this single number and tells them apart by xkb_type.
    int xkbEvent = 0;
    Atom protocols = 0;
    Atom ping = 0;
    // Number of the last ping sent. It rises before each send, so the first ping is 1 and a late
    // answer to an earlier ping cannot pass for the current one.
    long pings = 0;
    std::map<unsigned long, Damage> damages;

    // What one event was, for the waits below.
    enum class Kind { Other, Damage, Bell, Pong };
    Kind kindOf(const XEvent &event, long wantedPong) const
    {
        if (event.type == damageEvent + XDamageNotify)
            return Kind::Damage;
        if (event.type == xkbEvent) {
            const auto &xkb = reinterpret_cast<const XkbAnyEvent &>(event);
            return xkb.xkb_type == XkbBellNotify ? Kind::Bell : Kind::Other;
        }
        // The answer carries back the data of the ping: l[0] names the protocol, l[1] our number.
        // An answer with another number counts as Other.
        if (event.type == ClientMessage && event.xclient.message_type == protocols
            && static_cast<Atom>(event.xclient.data.l[0]) == ping && event.xclient.data.l[1] == wantedPong)
            return Kind::Pong;
        return Kind::Other;
    }

    // The next event, or false once `deadline` has passed.
    bool next(XEvent &event, Clock::time_point deadline)
    {
        // Ask Xlib before sleeping: events may already sit in its queue, and poll() on the socket
        // would not see them. XPending also flushes requests still buffered.
        while (!XPending(display)) {
            // Rounded down to whole milliseconds, so with 0.7 ms left this is 0 and the wait ends.
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
            if (left <= 0)
                return false;
            pollfd fd{ConnectionNumber(display), POLLIN, 0};
            // The result needs no check: after a timeout or an interruption the loop looks at the
            // queue and the clock again.
            poll(&fd, 1, static_cast<int>(left));
        }
        XNextEvent(display, &event);
        return true;
    }

    // Sends a ping to the window; returns its number.
    long sendPing(unsigned long window)
    {
        XEvent event{};
        event.xclient.type = ClientMessage;
        event.xclient.window = window;
        event.xclient.message_type = protocols;
        event.xclient.format = 32;
        event.xclient.data.l[0] = static_cast<long>(ping);
        event.xclient.data.l[1] = ++pings;
        event.xclient.data.l[2] = static_cast<long>(window);
        // With an empty event mask the server delivers the event to the client that created the
        // window.
        XSendEvent(display, window, False, NoEventMask, &event);
        XFlush(display);
        return pings;
    }

    // Waits for the answer to ping `number`.
    bool waitPong(long number, Clock::time_point deadline)
    {
        XEvent event;
        // Other events read on the way are dropped, damage and bells included, so this suits
        // settle() but not the timed part of click().
        while (next(event, deadline))
            if (kindOf(event, number) == Kind::Pong)
                return true;
        return false;
    }
};

Driver::Driver() : d(std::make_unique<State>()) {}

Driver::~Driver()
{
    if (d->display) {
        for (const auto &[window, damage] : d->damages)
            XDamageDestroy(d->display, damage);
        XCloseDisplay(d->display);
    }
}

bool Driver::open(std::string &error)
{
    int major = XkbMajorVersion, minor = XkbMinorVersion, xkbError = 0, reason = 0;
    d->display = XkbOpenDisplay(nullptr, &d->xkbEvent, &xkbError, &major, &minor, &reason);
    if (!d->display) {
        error = reason == XkbOD_ConnectionRefused || reason == XkbOD_BadServerVersion ? "no X server"
                                                                                       : "no XKB extension";
        return false;
    }
    int eventBase = 0, errorBase = 0, xtestMajor = 0, xtestMinor = 0;
    // From here on a failure leaves the connection open; the destructor closes it.
    if (!XTestQueryExtension(d->display, &eventBase, &errorBase, &xtestMajor, &xtestMinor)) {
        error = "no XTest extension";
        return false;
    }
    if (!XDamageQueryExtension(d->display, &d->damageEvent, &errorBase)) {
        error = "no DAMAGE extension";
        return false;
    }
    d->root = DefaultRootWindow(d->display);
    // The toolkit answers a ping on the root window, to whoever listens to
    // the root's changes (or its children's, as window managers do).
    XSelectInput(d->display, d->root, StructureNotifyMask | SubstructureNotifyMask);
    XkbSelectEvents(d->display, XkbUseCoreKbd, XkbBellNotifyMask, XkbBellNotifyMask);
    d->protocols = XInternAtom(d->display, "WM_PROTOCOLS", False);
    d->ping = XInternAtom(d->display, "_NET_WM_PING", False);
    // A round trip, so that the server has processed the selections above before open() returns.
    XSync(d->display, False);
    return true;
}

void Driver::watch(unsigned long window)
{
    // At the raw level the server reports each drawing without the damage having to be subtracted
    // first.
    d->damages[window] = XDamageCreate(d->display, window, XDamageReportRawRectangles);
    XSync(d->display, False);
}

void Driver::unwatch(unsigned long window)
{
    const auto found = d->damages.find(window);
    if (found == d->damages.end())
        return;
    XDamageDestroy(d->display, found->second);
    d->damages.erase(found);
    XSync(d->display, False);
}

bool Driver::settle(unsigned long window)
{
    // One deadline for both pings: together they get 10 seconds.
    const auto deadline = Clock::now() + std::chrono::seconds(10);
    // Twice: a paint that the first answer let through has reached the
    // server by the second one's.
    for (int i = 0; i < 2; ++i)
        if (!d->waitPong(d->sendPing(window), deadline))
            return false;
    XEvent event;
    // Left in the queue, old damage or an old bell would be taken by click() for the mark of its
    // release.
    while (XPending(d->display))
        XNextEvent(d->display, &event);
    return true;
}

double Driver::click(unsigned long window, int x, int y, EndMark mark, double *firstMark)
{
    // The windows of a figure may lie over each other: the one clicked on
    // top (it paints what came into view before the timed release).
    XRaiseWindow(d->display, window);
    // Screen -1 means the one the pointer is on. The last argument is a delay in milliseconds, and
    // CurrentTime is 0: no delay.
    XTestFakeMotionEvent(d->display, -1, x, y, CurrentTime);
    XTestFakeButtonEvent(d->display, 1, True, CurrentTime);
    XFlush(d->display);
    if (!settle(window))
        return -1;

    const auto deadline = Clock::now() + std::chrono::seconds(10);
    // Damage arrives for watched windows, so Pixels needs an earlier watch(); without it the click
    // runs into the deadline.
    const State::Kind wanted = mark == EndMark::Pixels ? State::Kind::Damage : State::Kind::Bell;
    const Clock::time_point start = Clock::now();
    XTestFakeButtonEvent(d->display, 1, False, CurrentTime);
    XFlush(d->display);
    XEvent event;
    // Negative while waiting for the mark, then the number of the ping sent behind it. Real
    // numbers start at 1, so no answer matches -1.
    long pong = -1;
    while (d->next(event, deadline)) {
        const State::Kind kind = d->kindOf(event, pong);
        // Later marks are ignored once the ping is out. On a new driver settle() uses pings 1 and
        // 2; damage 3 ms after the release sets firstMark to 3 and sends ping 3, and its answer at
        // 9 ms makes the result 9.
        if (pong < 0 && kind == wanted) {
            // The mark seen: the ping goes behind it.
            if (firstMark)
                *firstMark = msBetween(start, Clock::now());
            pong = d->sendPing(window);
        } else if (pong >= 0 && kind == State::Kind::Pong) {
            return msBetween(start, Clock::now());
        }
    }
    // firstMark may already be set here, when the mark came but the answer to its ping did not.
    return -1;
}

} // namespace xclick
