#pragma once

// Checks that a dialog shows each caption whole: every label as wide and as
// tall as its text needs, inside its frame, clear of the box it names, and
// every control inside the dialog, no two boxes or buttons overlapping.

#include <QLabel>
#include <QList>
#include <QPair>
#include <QString>
#include <QWidget>

// A label and the box it names.
using Captioned = QPair<QLabel *, QWidget *>;

inline QRect inDialog(const QWidget *dialog, const QWidget *widget)
{
    return QRect(widget->mapTo(dialog, QPoint(0, 0)), widget->size());
}

// The first fault found, or an empty text.
inline QString captionFault(const QWidget *dialog, const QList<Captioned> &captions, const QList<QWidget *> &controls)
{
    constexpr int clearance = 4;  // pixels between a caption and its box
    for (const Captioned &c : captions) {
        const QLabel *label = c.first;
        const QSize wanted = label->sizeHint();
        if (label->width() < wanted.width() || label->height() < wanted.height())
            return QStringLiteral("« %1 » a %2 x %3 pixels pour %4 x %5").arg(label->text()).arg(label->width())
                .arg(label->height()).arg(wanted.width()).arg(wanted.height());
        const QWidget *frame = label->parentWidget();
        if (!frame->contentsRect().contains(label->geometry()))
            return QStringLiteral("« %1 » dépasse de son cadre").arg(label->text());
        const QRect caption = inDialog(dialog, label);
        const QRect box = inDialog(dialog, c.second);
        if (caption.right() + clearance >= box.left())
            return QStringLiteral("« %1 » finit en %2, sa case commence en %3").arg(label->text()).arg(caption.right())
                .arg(box.left());
    }
    for (const QWidget *control : controls) {
        const QRect place = inDialog(dialog, control);
        if (!dialog->rect().contains(place))
            return QStringLiteral("%1 dépasse de la fenêtre").arg(control->objectName());
        for (const QWidget *other : controls)
            if (other != control && place.intersects(inDialog(dialog, other)))
                return QStringLiteral("%1 chevauche %2").arg(control->objectName(), other->objectName());
    }
    return {};
}
