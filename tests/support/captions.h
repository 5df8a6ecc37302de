// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Checks that a dialog shows each caption whole: every label as wide and as
// tall as its text needs, inside its frame, clear of the box it names, and
// every control inside the dialog, no two boxes or buttons overlapping.

#include <QApplication>
#include <QFont>
#include <QLabel>
#include <QList>
#include <QPair>
#include <QString>
#include <QWidget>
#include <QtTest>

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

// The fonts a dialog's caption check runs with, as rows of a table: the
// columns pointSize (0: the system's font) and asDesigned (the font the
// design was made for, where every place stays as designed).
inline void addCaptionFontRows()
{
    QTest::addColumn<int>("pointSize");
    QTest::addColumn<bool>("asDesigned");
    QTest::newRow("the system's font") << 0 << false;
    QTest::newRow("a font the design was made for keeps the designed places") << 6 << true;
    QTest::newRow("a larger desktop font") << 11 << false;
}

// Gives the application a font of pointSize points (0: keeps the system's)
// until restore() or the end of its scope, whichever comes first.
class ApplicationFont
{
public:
    explicit ApplicationFont(int pointSize) : m_system(QApplication::font())
    {
        if (pointSize > 0) {
            QFont font = m_system;
            font.setPointSize(pointSize);
            QApplication::setFont(font);
        }
    }
    ~ApplicationFont() { restore(); }
    ApplicationFont(const ApplicationFont &) = delete;
    ApplicationFont &operator=(const ApplicationFont &) = delete;

    void restore() { QApplication::setFont(m_system); }

private:
    QFont m_system;
};
