// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QAccessibleWidget>

class QAbstractButton;

// What assistive technology sees of a button of the program (the dialogs'
// push buttons, the message boxes' buttons, the score viewer's record bar):
// what the toolkit's own button interface shows (role, name, access key,
// states), but its action, "Press" or "Toggle" for a checkable button, clicks
// the button in the next pass of the event loop. The request thus returns at
// once even when the click opens a modal dialog or message box; the keyboard
// and the mouse work the button as before.
class ButtonAccessible : public QAccessibleWidget
{
public:
    explicit ButtonAccessible(QAbstractButton *button);

    // The button's interface when object is a button without a menu, else
    // none (the toolkit's own then serves, with its menu).
    static QAccessibleInterface *create(QObject *object);

    QString text(QAccessible::Text t) const override;
    QAccessible::Role role() const override;
    QAccessible::State state() const override;

    QStringList actionNames() const override;
    void doAction(const QString &actionName) override;
    QStringList keyBindingsForAction(const QString &actionName) const override;

private:
    QAbstractButton *button() const;
    // The action that clicks the button: Toggle for a checkable one, else Press.
    QString clickAction() const;
};
