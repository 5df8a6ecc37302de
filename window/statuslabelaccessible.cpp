// SPDX-License-Identifier: GPL-3.0-or-later
#include "statuslabelaccessible.h"

#include "statuslabel.h"

#include <QFontMetrics>

// Tells assistive technology the caption of a StatusLabel, as a name and as read-only text. Every
// answer is worked out from the label's present text, font and contents rectangle, so nothing here
// needs updating when the caption changes. The character geometry rests on textOrigin(), which
// must match the way the label paints: a change there has to be made here too.
StatusLabelAccessible::StatusLabelAccessible(StatusLabel *label) : QAccessibleWidget(label, QAccessible::StatusBar)
{
}

StatusLabel *StatusLabelAccessible::label() const
{
    return static_cast<StatusLabel *>(widget());
}

QString StatusLabelAccessible::text(QAccessible::Text t) const
{
    // A name set on the widget goes first; the caption serves only when there is none.
    if (t == QAccessible::Name && label()->accessibleName().isEmpty())
        return label()->text();
    return QAccessibleWidget::text(t);
}

void *StatusLabelAccessible::interface_cast(QAccessible::InterfaceType t)
{
    if (t == QAccessible::TextInterface)
        return static_cast<QAccessibleTextInterface *>(this);
    return QAccessibleWidget::interface_cast(t);
}

void StatusLabelAccessible::selection(int, int *startOffset, int *endOffset) const
{
    *startOffset = 0;
    *endOffset = 0;
}

QString StatusLabelAccessible::text(int startOffset, int endOffset) const
{
    const QString caption = label()->text();
    startOffset = qBound(0, startOffset, int(caption.size()));
    // A negative end means the end of the caption, and an end before the start gives an empty
    // text: with 10 characters, (4, -1) gives the last six and (8, 3) nothing.
    endOffset = endOffset < 0 ? int(caption.size()) : qBound(startOffset, endOffset, int(caption.size()));
    return caption.mid(startOffset, endOffset - startOffset);
}

int StatusLabelAccessible::characterCount() const
{
    return int(label()->text().size());
}

// The caption is drawn on one line, left aligned and centred down the
// label's contents (StatusLabel::paintEvent).
QPoint StatusLabelAccessible::textOrigin() const
{
    const QFontMetrics metrics(label()->font());
    const QRect contents = label()->contentsRect();
    return {contents.left(), contents.top() + (contents.height() - metrics.height()) / 2};
}

QRect StatusLabelAccessible::characterRect(int offset) const
{
    const QString caption = label()->text();
    if (offset < 0 || offset >= caption.size())
        return {};
    const QFontMetrics metrics(label()->font());
    const QPoint origin = textOrigin();
    const int left = metrics.horizontalAdvance(caption.left(offset));
    const int width = metrics.horizontalAdvance(caption.mid(offset, 1));
    return QRect(label()->mapToGlobal(origin + QPoint(left, 0)), QSize(width, metrics.height()));
}

int StatusLabelAccessible::offsetAtPoint(const QPoint &point) const
{
    const QString caption = label()->text();
    const QFontMetrics metrics(label()->font());
    const QPoint local = label()->mapFromGlobal(point) - textOrigin();
    if (local.x() < 0 || local.y() < 0 || local.y() >= metrics.height())
        return -1;
    // The first character whose right edge lies beyond the point is the one hit: with characters 6
    // pixels wide, x = 13 passes 6 and 12 and stops at 18, offset 2.
    for (int i = 0; i < caption.size(); ++i)
        if (local.x() < metrics.horizontalAdvance(caption.left(i + 1)))
            return i;
    return -1;
}

QString StatusLabelAccessible::attributes(int offset, int *startOffset, int *endOffset) const
{
    // One run of text, all in the label's font.
    *startOffset = offset < 0 || offset > characterCount() ? -1 : 0;
    *endOffset = *startOffset < 0 ? -1 : characterCount();
    return {};
}
