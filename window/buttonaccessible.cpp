// SPDX-License-Identifier: GPL-3.0-or-later
#include "buttonaccessible.h"

#include "nextpass.h"
#include "showncaption.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QKeySequence>
#include <QPointer>
#include <QPushButton>
#include <QToolButton>

// Presents a button to assistive technology and turns the requested click into a delayed one. The
// checkable flag settles which action name stands for that click, and the methods that list,
// perform or give keys for actions all compare with that one name, so they agree. Other actions,
// and texts left empty here, fall through to QAccessibleWidget.
ButtonAccessible::ButtonAccessible(QAbstractButton *button) : QAccessibleWidget(button)
{
    // What the button controls: its click, or its check mark.
    addControllingSignal(button->isCheckable() ? QStringLiteral("toggled(bool)") : QStringLiteral("clicked()"));
}

QAccessibleInterface *ButtonAccessible::create(QObject *object)
{
    // A null object ends here too, since qobject_cast passes null through.
    auto *button = qobject_cast<QAbstractButton *>(object);
    if (!button)
        return nullptr;
    if (auto *push = qobject_cast<QPushButton *>(button); push && push->menu())
        return nullptr;
    if (auto *tool = qobject_cast<QToolButton *>(button); tool && tool->menu())
        return nullptr;
    return new ButtonAccessible(button);
}

QAbstractButton *ButtonAccessible::button() const
{
    // The static cast holds because the constructor accepts nothing but a QAbstractButton.
    return static_cast<QAbstractButton *>(widget());
}

QString ButtonAccessible::clickAction() const
{
    return button()->isCheckable() ? toggleAction() : pressAction();
}

QString ButtonAccessible::text(QAccessible::Text t) const
{
    QString text;
    if (t == QAccessible::Name) {
        // A name set on the widget wins over its caption.
        text = widget()->accessibleName();
        if (text.isEmpty())
            text = shownCaption(button()->text());
    } else if (t == QAccessible::Accelerator) {
        // Enter works the default button; any other is reached by its access key.
        auto *push = qobject_cast<QPushButton *>(button());
        // The default test comes first: a default button captioned "&OK" reports Enter, not Alt+O.
        if (push && push->isDefault())
            text = QKeySequence(Qt::Key_Enter).toString(QKeySequence::NativeText);
        else if (const QKeySequence key = QKeySequence::mnemonic(button()->text()); !key.isEmpty())
            text = key.toString(QKeySequence::NativeText);
    }
    // Kinds of text not handled above, and a name or key that came out empty, get the toolkit's
    // answer.
    return text.isEmpty() ? QAccessibleWidget::text(t) : text;
}

QAccessible::Role ButtonAccessible::role() const
{
    if (!button()->isCheckable())
        return QAccessible::Button;
    // Tested before autoExclusive(), so a checkable tool button in an exclusive group is still a
    // check box, not a radio button.
    if (qobject_cast<QToolButton *>(button()))
        return QAccessible::CheckBox;
    return button()->autoExclusive() ? QAccessible::RadioButton : QAccessible::CheckBox;
}

QAccessible::State ButtonAccessible::state() const
{
    QAccessible::State state = QAccessibleWidget::state();
    QAbstractButton *b = button();
    state.checkable = b->isCheckable();
    state.checked = b->isChecked();
    // Only a QCheckBox has a third state, which isChecked() alone cannot tell from a full check.
    if (auto *box = qobject_cast<QCheckBox *>(b))
        state.checkStateMixed = box->checkState() == Qt::PartiallyChecked;
    state.pressed = b->isDown();
    if (auto *push = qobject_cast<QPushButton *>(b))
        state.defaultButton = push->isDefault();
    if (auto *tool = qobject_cast<QToolButton *>(b))
        state.hotTracked = tool->autoRaise();
    return state;
}

// A disabled button offers no click, as the toolkit's own buttons do; the
// focus action stays.
QStringList ButtonAccessible::actionNames() const
{
    QStringList names;
    if (widget()->isEnabled())
        names << clickAction();
    return names + QAccessibleWidget::actionNames();
}

void ButtonAccessible::doAction(const QString &actionName)
{
    if (actionName != clickAction()) {
        QAccessibleWidget::doAction(actionName);
        return;
    }
    // A click asked of a disabled button is dropped here, not handed to the base class.
    if (!widget()->isEnabled())
        return;
    // As a click, in the next pass of the event loop; by then the button may
    // be gone or disabled, and is then left alone.
    runInNextPass(button(), [button = QPointer<QAbstractButton>(button())] {
        if (button && button->isEnabled())
            button->click();
    });
}

QStringList ButtonAccessible::keyBindingsForAction(const QString &actionName) const
{
    if (actionName != clickAction())
        return QAccessibleWidget::keyBindingsForAction(actionName);
    // Read from the shortcut alone, so being the default button adds no Enter here, unlike in
    // text().
    return {button()->shortcut().toString(QKeySequence::NativeText)};
}
