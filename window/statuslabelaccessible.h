// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QAccessibleWidget>

class StatusLabel;

// What assistive technology sees of the status line: a status bar whose name
// and text are the caption shown, so that a screen reader speaks each change
// of the score and of the bombs left as a status, unasked. The text is read
// only: no caret, no selection.
class StatusLabelAccessible : public QAccessibleWidget, public QAccessibleTextInterface
{
public:
    explicit StatusLabelAccessible(StatusLabel *label);

    QString text(QAccessible::Text t) const override;
    void *interface_cast(QAccessible::InterfaceType t) override;

    void selection(int selectionIndex, int *startOffset, int *endOffset) const override;
    int selectionCount() const override { return 0; }
    void addSelection(int, int) override {}
    void removeSelection(int) override {}
    void setSelection(int, int, int) override {}
    int cursorPosition() const override { return 0; }
    void setCursorPosition(int) override {}
    QString text(int startOffset, int endOffset) const override;
    int characterCount() const override;
    QRect characterRect(int offset) const override;
    int offsetAtPoint(const QPoint &point) const override;
    void scrollToSubstring(int, int) override {}
    QString attributes(int offset, int *startOffset, int *endOffset) const override;

private:
    StatusLabel *label() const;
    // Where the caption's characters start, in the label's pixels.
    QPoint textOrigin() const;
};
