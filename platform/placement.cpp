// SPDX-License-Identifier: GPL-3.0-or-later
#include "placement.h"

#include <QApplication>
#include <QEvent>
#include <QPointer>
#include <QScreen>
#include <QWidget>
#include <QWindow>

namespace platform {

namespace {

QMargins ownFrame(const QWidget *window)
{
    const QWindow *handle = window->windowHandle();
    if (!handle || !window->isVisible())
        return {};
    return handle->frameMargins();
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

} // namespace

QMargins frameMargins(const QWidget *window)
{
    const QMargins own = ownFrame(window);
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
    const QRect outer = outerGeometry(window);
    const int x = qMax(area.left(), qMin(outer.left(), area.right() + 1 - outer.width()));
    const int y = qMax(area.top(), qMin(outer.top(), area.bottom() + 1 - outer.height()));
    if (x != outer.left() || y != outer.top())
        placeFrame(window, QPoint(x, y));
}

} // namespace platform
