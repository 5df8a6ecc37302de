// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "leafaccessible.h"

#include <QAccessibleInterface>
#include <QMetaObject>
#include <QPointer>

class QAction;
class QMenu;

// What assistive technology sees of an entry of a menu of the menu bar: a
// menu item named by its caption, checkable where the entry is (the level
// entries), its access key, its place in the menus and its shortcut among
// its key bindings. Its one action, "Press", triggers the entry in the next
// pass of the event loop, so that the request returns at once even when the
// entry opens a modal dialog; a change of its check mark is announced.
class MenuItemAccessible : public LeafAccessible, public QAccessibleActionInterface
{
public:
    MenuItemAccessible(QMenu *menu, QAction *action);
    ~MenuItemAccessible() override;

    // The entry's interface when the action is an entry of a menu of a menu
    // bar, else none (the toolkit's own then serves).
    static QAccessibleInterface *create(QObject *object);

    bool isValid() const override;
    QObject *object() const override;
    QWindow *window() const override;
    QAccessibleInterface *parent() const override;
    QString text(QAccessible::Text t) const override;
    QRect rect() const override;
    QAccessible::Role role() const override;
    QAccessible::State state() const override;
    void *interface_cast(QAccessible::InterfaceType t) override;

    QStringList actionNames() const override;
    void doAction(const QString &actionName) override;
    QStringList keyBindingsForAction(const QString &actionName) const override;

    // The entry's key bindings: its access key within its menu, the keys
    // that reach it from the window (the menu's access key, then its own),
    // and its shortcut; an empty text for one it lacks.
    static QStringList keyBindings(const QMenu *menu, const QAction *action);

private:
    QPointer<QMenu> m_menu;
    QPointer<QAction> m_action;
    QMetaObject::Connection m_toggled;
};
