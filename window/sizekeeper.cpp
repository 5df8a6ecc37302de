// SPDX-License-Identifier: GPL-3.0-or-later
#include "sizekeeper.h"

#include <QResizeEvent>
#include <QWidget>

SizeKeeper::SizeKeeper(QWidget *window, int momentMs) : QObject(window), m_window(window), m_momentMs(momentMs)
{
    window->installEventFilter(this);
}

void SizeKeeper::resized(QSize before, QSize wanted)
{
    m_before = before;
    m_wanted = wanted;
    m_retries = 0;
    m_until = before == wanted ? QDeadlineTimer() : QDeadlineTimer(m_momentMs);
}

bool SizeKeeper::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != m_window || event->type() != QEvent::Resize || m_until.hasExpired())
        return false;
    const auto *resize = static_cast<const QResizeEvent *>(event);
    const bool normal = !(m_window->windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen | Qt::WindowMinimized));
    if (resize->size() != m_before || !normal || m_retries >= MaxRetries)
        return false;
    ++m_retries;
    // Asked again once the toolkit has finished with this resize.
    QMetaObject::invokeMethod(
        this,
        [this] {
            if (m_window && m_window->size() == m_before && !m_until.hasExpired())
                m_window->resize(m_wanted);
        },
        Qt::QueuedConnection);
    return false;
}
