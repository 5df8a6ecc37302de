#include "statuslabel.h"

#include <QPainter>

StatusLabel::StatusLabel(const QString &text, QWidget *parent) : QFrame(parent), m_text(text)
{
    setAttribute(Qt::WA_OpaquePaintEvent, false);
}

void StatusLabel::setText(const QString &text)
{
    if (text == m_text)
        return;
    m_text = text;
    update();
}

void StatusLabel::paintEvent(QPaintEvent *event)
{
    QFrame::paintEvent(event);
    QPainter painter(this);
    painter.setPen(palette().color(QPalette::WindowText));
    painter.drawText(contentsRect(), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, m_text);
}
