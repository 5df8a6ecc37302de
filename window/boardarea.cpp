#include "boardarea.h"

#include "vorandelform.h"

#include <QMouseEvent>
#include <QPainter>

BoardArea::BoardArea(VorandelForm *form) : QWidget(form), m_form(form)
{
    setObjectName(QStringLiteral("BoardArea"));
    setAutoFillBackground(true);  // the background is cleared before each paint
}

const MineField &BoardArea::field() const
{
    return *m_form;
}

int BoardArea::buttonCode(Qt::MouseButton button)
{
    switch (button) {
    case Qt::LeftButton: return 1;
    case Qt::RightButton: return 2;
    case Qt::MiddleButton: return 4;
    case Qt::BackButton: return 8;
    case Qt::ForwardButton: return 16;
    default: return 0;
    }
}

void BoardArea::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    m_form->paintBoardOn(painter);
}

void BoardArea::mouseReleaseEvent(QMouseEvent *event)
{
    const double tpp = m_form->twipsPerPixel();
    Single x = static_cast<Single>(event->position().x() * tpp);
    Single y = static_cast<Single>(event->position().y() * tpp);
    m_form->ClickCell(static_cast<Integer>(buttonCode(event->button())),
                      static_cast<Integer>(event->modifiers() & Qt::ShiftModifier ? 1 : 0), x, y);
}
