// SPDX-License-Identifier: GPL-3.0-or-later
#include "statuslabel.h"

#include <QAccessible>
#include <QPainter>

#include <algorithm>

StatusLabel::StatusLabel(const QString &text, QWidget *parent) : QFrame(parent), m_text(text), m_announced(text)
{
    setAttribute(Qt::WA_OpaquePaintEvent, false);
    QAccessible::installActivationObserver(this);
}

StatusLabel::~StatusLabel()
{
    QAccessible::removeActivationObserver(this);
}

void StatusLabel::accessibilityActiveChanged(bool active)
{
    if (active && !m_announcePending)
        m_announced = m_text;
}

void StatusLabel::setText(const QString &text)
{
    // The characters are copied into the label's own buffer rather than the
    // buffer shared: the caller's buffer then stays its own, and both are
    // rewritten without allocating, once per cell of a large opening.
    if (m_text.size() != text.size())
        m_text.resize(text.size());
    std::copy(text.cbegin(), text.cend(), m_text.data());
    if (!m_paintPending) {
        m_paintPending = true;
        update();
    }
    // Without assistive technology listening nothing is queued; with it, a
    // whole opening that rewrites the caption cell after cell is announced
    // once, when control is back in the event loop.
    if (QAccessible::isActive() && !m_announcePending) {
        m_announcePending = true;
        QMetaObject::invokeMethod(this, &StatusLabel::announceChange, Qt::QueuedConnection);
    }
}

void StatusLabel::announceChange()
{
    m_announcePending = false;
    if (m_text == m_announced)
        return;
    // As a label tells it, by its name, and as a text tells it, the old
    // caption replaced by the new one: a reader speaks the one it listens to.
    QAccessibleTextUpdateEvent textChanged(this, 0, m_announced, m_text);
    m_announced = m_text;
    QAccessibleEvent event(this, QAccessible::NameChanged);
    QAccessible::updateAccessibility(&event);
    QAccessible::updateAccessibility(&textChanged);
}

void StatusLabel::paintEvent(QPaintEvent *event)
{
    m_paintPending = false;
    QFrame::paintEvent(event);
    QPainter painter(this);
    painter.setPen(palette().color(QPalette::WindowText));
    painter.drawText(contentsRect(), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, m_text);
}
