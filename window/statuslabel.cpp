#include "statuslabel.h"

#include <QPainter>

StatusLabel::StatusLabel(const QString &text, QWidget *parent) : QFrame(parent), m_text(text)
{
    setAttribute(Qt::WA_OpaquePaintEvent, false);
}

void StatusLabel::setText(const QString &text)
{
    m_text = text;
    if (!m_paintPending) {
        m_paintPending = true;
        update();
    }
}

void StatusLabel::paintEvent(QPaintEvent *event)
{
    m_paintPending = false;
    QFrame::paintEvent(event);
    QPainter painter(this);
    painter.setPen(palette().color(QPalette::WindowText));
    painter.drawText(contentsRect(), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, m_text);
}
