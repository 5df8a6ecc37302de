// SPDX-License-Identifier: GPL-3.0-or-later
#include "placement.h"

#include <QApplication>
#include <QBasicTimer>
#include <QElapsedTimer>
#include <QEvent>
#include <QPointer>
#include <QScreen>
#include <QWidget>
#include <QWindow>

#include <cmath>

namespace platform {

namespace {

// Where a window keeps the frame it had when last seen neither maximised nor
// full screen (a window manager takes the borders off a maximised window).
constexpr char NormalFrame[] = "vorandelNormalFrame";

bool maximisedOrHidden(const QWidget *window)
{
    return window->windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen | Qt::WindowMinimized);
}

QMargins ownFrame(const QWidget *window)
{
    const QWindow *handle = window->windowHandle();
    if (!handle || !window->isVisible())
        return {};
    const QMargins frame = handle->frameMargins();
    // Noted on the window itself, which a look at its frame does not
    // otherwise change.
    if (!frame.isNull() && !maximisedOrHidden(window))
        const_cast<QWidget *>(window)->setProperty(NormalFrame, QVariant::fromValue(frame));
    return frame;
}

// The top-left corner of the frame that puts the window's whole frame on
// `area`'s centre.
QPoint centredCorner(const QWidget *window, const QRect &area, const QMargins &frame)
{
    QRect outer(QPoint(0, 0), window->size().grownBy(frame));
    outer.moveCenter(area.center());
    return outer.topLeft();
}

// Puts the frame's top-left corner at `corner` (a top-level window's
// position is that of its frame).
void placeFrame(QWidget *window, const QPoint &corner)
{
    window->move(corner);
}

// Centres a window again as soon as the window manager has framed it, if
// the frame that its first centring assumed was not the real one; then
// leaves it where it is. Without a window manager no frame ever comes, and
// the centring made without one stands.
class Recentre : public QObject
{
public:
    Recentre(QWidget *window, const QRect &area, const QMargins &assumed)
        : QObject(window), m_window(window), m_area(area), m_assumed(assumed)
    {
        window->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched != m_window)
            return false;
        switch (event->type()) {
        case QEvent::Move:
        case QEvent::Show:
        case QEvent::WindowActivate:
            // Looked at now, and again at the next frame if not there yet.
            m_changed = true;
            check();
            break;
        case QEvent::UpdateRequest:
            // The frame may be known only by the next frame after a change;
            // without one since the last look, asking again would cost the
            // window system's round trips on every frame, for nothing when
            // no window manager ever frames the window.
            if (m_changed && !check())
                m_changed = false;
            break;
        case QEvent::Hide:
            m_window->removeEventFilter(this);
            deleteLater();
            break;
        default:
            break;
        }
        return false;
    }

private:
    // Looks for the frame; once there is one, centres the window for it if
    // need be and stops watching. False while there is none.
    bool check()
    {
        const QMargins real = ownFrame(m_window);
        if (real.isNull())
            return false;
        if (real != m_assumed)
            placeFrame(m_window, centredCorner(m_window, m_area, real));
        m_window->removeEventFilter(this);
        deleteLater();
        return true;
    }

    QWidget *m_window;
    QRect m_area;
    QMargins m_assumed;
    bool m_changed = true;  // moved, shown or activated since the last look at the frame
};

// Moves the window's frame inside the usable part of `area`, with the frame
// it has now.
void moveInside(QWidget *window, const QRect &area)
{
    if (maximisedOrHidden(window))
        return;
    const QRect usable = usableArea(window, area);
    const QRect outer = outerGeometry(window);
    const int x = qMax(usable.left(), qMin(outer.left(), usable.right() + 1 - outer.width()));
    const int y = qMax(usable.top(), qMin(outer.top(), usable.bottom() + 1 - outer.height()));
    if (x != outer.left() || y != outer.top())
        placeFrame(window, QPoint(x, y));
}

// Keeps a window inside an area for a moment after the program moved it
// there: the window manager may frame it anew without a word to the
// window's own place (a maximised window that leaves that state gets its
// borders back around a client area that stays put), so the frame is
// looked at again every little while, and the window moved back inside
// with the frame it has then. One keeper at a time for a window; a new area
// replaces the old and the moment starts again.
class Rekeep : public QObject
{
public:
    static constexpr int MomentMs = 2000;
    static constexpr int StepMs = 100;

    static void watch(QWidget *window, const QRect &area)
    {
        Rekeep *keeper = nullptr;
        for (QObject *child : window->children())
            if (auto *found = dynamic_cast<Rekeep *>(child); found && found->m_timer.isActive())
                keeper = found;
        if (!keeper)
            keeper = new Rekeep(window);
        keeper->m_area = area;
        keeper->m_since.start();
    }

protected:
    void timerEvent(QTimerEvent *) override
    {
        if (m_since.elapsed() >= MomentMs || !m_window->isVisible()) {
            m_timer.stop();
            deleteLater();
            return;
        }
        moveInside(m_window, m_area);
    }

private:
    explicit Rekeep(QWidget *window) : QObject(window), m_window(window) { m_timer.start(StepMs, this); }

    QWidget *m_window;
    QRect m_area;
    QElapsedTimer m_since;
    QBasicTimer m_timer;
};

} // namespace

QRect usableArea(const QWidget *window, const QRect &area)
{
    const qreal scale = window->devicePixelRatioF();
    if (scale <= 0 || qFuzzyCompare(scale, std::round(scale)))
        return area;
    // The frame's corner is off by at most half a pixel of ours, and so is
    // the area's edge: one pixel of ours covers both. The far edge adds the
    // window's size and the frame's two sides, each off by as much.
    const int near = int(std::ceil(0.5 + 0.5 / scale));
    const int far = int(std::ceil(1.5 + 1 / scale));
    return area.adjusted(near, near, -far, -far);
}

QMargins frameMargins(const QWidget *window)
{
    const QMargins own = ownFrame(window);
    if (maximisedOrHidden(window)) {
        // The frame it will have once it leaves that state, as a size
        // change takes it out.
        const QVariant normal = window->property(NormalFrame);
        if (normal.canConvert<QMargins>()) {
            const QMargins n = normal.value<QMargins>();
            return QMargins(qMax(own.left(), n.left()), qMax(own.top(), n.top()), qMax(own.right(), n.right()),
                            qMax(own.bottom(), n.bottom()));
        }
    }
    if (!own.isNull())
        return own;
    for (const QWidget *other : QApplication::topLevelWidgets()) {
        if (other == window)
            continue;
        const QMargins frame = ownFrame(other);
        if (!frame.isNull())
            return frame;
    }
    return {};
}

QRect outerGeometry(const QWidget *window)
{
    // A top-level window's position is that of its frame, also before the
    // window is shown and its frame known.
    return QRect(window->pos(), window->size().grownBy(frameMargins(window)));
}

bool programPlacesWindows()
{
    return !QGuiApplication::platformName().startsWith(QLatin1String("wayland"));
}

void centreOn(QWidget *window, const QRect &area)
{
    if (!programPlacesWindows())
        return;
    const QMargins frame = frameMargins(window);
    placeFrame(window, centredCorner(window, area, frame));
    if (ownFrame(window).isNull())
        new Recentre(window, area, frame);
}

void centreOnScreen(QWidget *window, const QWidget *owner)
{
    const QScreen *screen = owner ? owner->screen() : window->screen();
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    if (screen)
        centreOn(window, screen->availableGeometry());
}

void centreOnOwner(QWidget *window, const QWidget *owner)
{
    if (!owner) {
        centreOnScreen(window);
        return;
    }
    const QWidget *top = owner->window();
    centreOn(window, outerGeometry(top));
}

void keepInside(QWidget *window, const QRect &area)
{
    if (!programPlacesWindows())
        return;
    moveInside(window, area);
    if (window->isVisible())
        Rekeep::watch(window, area);
}

} // namespace platform
