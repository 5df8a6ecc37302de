// SPDX-License-Identifier: GPL-3.0-or-later
#include "sizekeeper.h"

#include <QResizeEvent>
#include <QWidget>

namespace {
// How many earlier sizes are remembered: more than a session's worth of
// board sizes and drags that a compositor could bring back.
constexpr qsizetype PastSizes = 64;
}

SizeKeeper::SizeKeeper(QWidget *window, int dragMs) : QObject(window), m_window(window), m_dragMs(dragMs)
{
    m_held = window->size();
    remember(m_held);
    window->installEventFilter(this);
}

void SizeKeeper::remember(QSize size)
{
    m_past.removeAll(size);
    m_past.append(size);
    if (m_past.size() > PastSizes)
        m_past.removeFirst();
}

void SizeKeeper::resized(QSize wanted)
{
    m_held = wanted;
    remember(wanted);
    // What the program did on its way here is no drag of the player's.
    m_sinceNew.invalidate();
    m_retries = 0;
}

bool SizeKeeper::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != m_window || event->type() != QEvent::Resize)
        return false;
    const QSize size = static_cast<const QResizeEvent *>(event)->size();
    const bool normal = !(m_window->windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen | Qt::WindowMinimized));
    const bool seen = m_past.contains(size);
    remember(size);
    if (!normal || size == m_held)
        return false;
    if (!seen || (m_sinceNew.isValid() && m_sinceNew.elapsed() < m_dragMs)) {
        // The player's size (or the window system's own): it stands.
        if (!seen)
            m_sinceNew.start();
        m_held = size;
        m_retries = 0;
        return false;
    }
    if (m_sinceRetry.isValid() && m_sinceRetry.elapsed() >= BurstMs)
        m_retries = 0;
    if (m_retries >= MaxRetries) {
        // The window system insists: its size stands.
        m_held = size;
        return false;
    }
    ++m_retries;
    m_sinceRetry.start();
    // Asked again once the toolkit has finished with this resize, unless
    // the window has moved on by then.
    const QSize held = m_held;
    QMetaObject::invokeMethod(
        this,
        [this, size, held] {
            if (m_window && m_window->size() == size && m_held == held)
                m_window->resize(held);
        },
        Qt::QueuedConnection);
    return false;
}
