// SPDX-License-Identifier: GPL-3.0-or-later
#include "captionfit.h"

#include <QLabel>
#include <QWidget>

// Works in two passes: it first sizes the labels and finds how far the widest reaches, then
// applies one common shift, so the moved widgets keep their places relative to each other.
int fitCaptions(QWidget *dialog, const QList<QLabel *> &labels, int boundary, int gap,
                const QList<QWidget *> &moved, const QList<QWidget *> &widened)
{
    int reach = 0;
    for (QLabel *label : labels) {
        const QSize wanted = label->sizeHint();
        // As wide as the caption: a designed width may reach under the box.
        label->resize(wanted.width(), qMax(label->height(), wanted.height()));
        reach = qMax(reach, label->mapTo(dialog, QPoint(label->width(), 0)).x() + gap);
    }
    // A label ending at 130 with a gap of 8 reaches 138; against a boundary of 120, the shift is
    // 18.
    const int shift = qMax(0, reach - boundary);
    if (shift == 0)
        return 0;
    for (QWidget *widget : moved)
        widget->move(widget->x() + shift, widget->y());
    for (QWidget *widget : widened)
        widget->resize(widget->width() + shift, widget->height());
    dialog->setFixedSize(dialog->width() + shift, dialog->height());
    return shift;
}
