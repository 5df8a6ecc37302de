// SPDX-License-Identifier: GPL-3.0-or-later
#include "menuitemaccessible.h"

#include "nextpass.h"
#include "showncaption.h"

#include <QAction>
#include <QKeySequence>
#include <QMenu>
#include <QMenuBar>
#include <QWidget>

// Shows an entry of a menu bar's menu to assistive technology. create() picks the actions that
// qualify and pairs each with its menu; text, place and state are then read live from those two
// objects, so no copy can grow stale. Both are held by guarded pointers that turn null when the
// object dies, so isValid() or a null test comes before they are read. A request to press goes the
// other way: doAction() checks it and leaves the work to the event loop. The announcement of the
// check mark hangs on the action, and the destructor ends it.
MenuItemAccessible::MenuItemAccessible(QMenu *menu, QAction *action) : m_menu(menu), m_action(action)
{
    // The check mark that the level entries move (by menu or shortcut).
    m_toggled = QObject::connect(action, &QAction::toggled, action, [action] {
        QAccessible::State changed;
        // A set bit names a state that changed, not its new value, so this is true when the entry
        // is unchecked too; the new value is read from state().
        changed.checked = true;
        QAccessibleStateChangeEvent event(action, changed);
        QAccessible::updateAccessibility(&event);
    });
}

MenuItemAccessible::~MenuItemAccessible()
{
    // The connection's context is the action, so it would outlive this object, and a new interface
    // for the same action would then announce each change twice.
    QObject::disconnect(m_toggled);
}

QAccessibleInterface *MenuItemAccessible::create(QObject *object)
{
    auto *action = qobject_cast<QAction *>(object);
    if (!action || action->menu() || action->isSeparator())
        return nullptr;
    const QList<QObject *> owners = action->associatedObjects();
    for (QObject *owner : owners) {
        auto *menu = qobject_cast<QMenu *>(owner);
        if (!menu)
            continue;
        // Only a menu that hangs directly from a menu bar counts: the action of a submenu belongs
        // to a QMenu, so the submenu's entries get no interface here.
        const QList<QObject *> bars = menu->menuAction()->associatedObjects();
        for (QObject *bar : bars)
            if (qobject_cast<QMenuBar *>(bar))
                return new MenuItemAccessible(menu, action);
    }
    return nullptr;
}

bool MenuItemAccessible::isValid() const
{
    return m_menu && m_action;
}

QObject *MenuItemAccessible::object() const
{
    return m_action;
}

QWindow *MenuItemAccessible::window() const
{
    if (!m_menu)
        return nullptr;
    // A menu not shown yet may have no native window; the window of its parent then answers.
    if (QWindow *own = m_menu->windowHandle())
        return own;
    const QWidget *owner = m_menu->parentWidget();
    return owner ? owner->window()->windowHandle() : nullptr;
}

QAccessibleInterface *MenuItemAccessible::parent() const
{
    return m_menu ? QAccessible::queryAccessibleInterface(m_menu.data()) : nullptr;
}

QString MenuItemAccessible::text(QAccessible::Text t) const
{
    if (!m_action)
        return {};
    switch (t) {
    case QAccessible::Name:
        return shownCaption(m_action->text());
    case QAccessible::Accelerator:
        return m_action->shortcut().toString(QKeySequence::NativeText);
    case QAccessible::Description:
        return m_action->statusTip();
    case QAccessible::Help:
        return m_action->whatsThis();
    default:
        return {};
    }
}

QRect MenuItemAccessible::rect() const
{
    if (!isValid() || !m_menu->isVisible())
        return {};
    const QRect place = m_menu->actionGeometry(m_action);
    return QRect(m_menu->mapToGlobal(place.topLeft()), place.size());
}

QAccessible::Role MenuItemAccessible::role() const
{
    return QAccessible::MenuItem;
}

QAccessible::State MenuItemAccessible::state() const
{
    QAccessible::State state;
    if (!isValid()) {
        state.invalid = true;
        return state;
    }
    state.focusable = true;
    state.disabled = !m_action->isEnabled();
    state.focused = m_menu->activeAction() == m_action;
    state.checkable = m_action->isCheckable();
    state.checked = m_action->isChecked();
    state.invisible = !m_action->isVisible();
    state.offscreen = !m_menu->isVisible();
    return state;
}

void *MenuItemAccessible::interface_cast(QAccessible::InterfaceType t)
{
    // Each base class has its own address within the object, so the cast must be made before the
    // pointer becomes void.
    return t == QAccessible::ActionInterface ? static_cast<QAccessibleActionInterface *>(this) : nullptr;
}

// Offered while the entry is disabled too, as the toolkit's own items do, so
// that its keys can be read; pressed then, it does nothing.
QStringList MenuItemAccessible::actionNames() const
{
    if (!isValid())
        return {};
    return {pressAction()};
}

void MenuItemAccessible::doAction(const QString &actionName)
{
    if (actionName != pressAction() || !isValid() || !m_action->isEnabled())
        return;
    // As a click on the entry: its menu closes, then the entry runs, in the
    // next pass of the event loop (it may open a modal dialog).
    QMenu *menu = m_menu.data();
    QAction *action = m_action.data();
    runInNextPass(action, [menu = QPointer<QMenu>(menu), action] {
        if (menu && menu->isVisible())
            menu->hide();
        // The action carries this work and so still exists, but it may have been disabled since
        // the request.
        if (action->isEnabled())
            action->trigger();
    });
}

QStringList MenuItemAccessible::keyBindingsForAction(const QString &actionName) const
{
    if (actionName != pressAction() || !isValid())
        return {};
    return keyBindings(m_menu, m_action);
}

QStringList MenuItemAccessible::keyBindings(const QMenu *menu, const QAction *action)
{
    const QKeySequence own = QKeySequence::mnemonic(action->text());
    const QKeySequence ofMenu = QKeySequence::mnemonic(menu->title());
    QString key, path;
    if (!own.isEmpty()) {
        // The mnemonic comes with Alt, which an open menu does not need, so only the letter is
        // kept: "&New" in "&Game" gives "N" as key and "Alt+G, N" as path.
        const QKeyCombination letter = own[0].key();
        key = QKeySequence(letter).toString(QKeySequence::NativeText);
        if (!ofMenu.isEmpty())
            path = QKeySequence(ofMenu[0], letter).toString(QKeySequence::NativeText);
    }
    return {key, path, action->shortcut().toString(QKeySequence::NativeText)};
}
