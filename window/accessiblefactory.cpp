// SPDX-License-Identifier: GPL-3.0-or-later
#include "accessiblefactory.h"

#include "boardaccessible.h"
#include "boardarea.h"
#include "buttonaccessible.h"
#include "menuitemaccessible.h"
#include "statuslabel.h"
#include "statuslabelaccessible.h"
#include "tableaccessible.h"

#include <QAccessible>
#include <QTableView>

namespace {

QAccessibleInterface *vorandelAccessible(const QString &className, QObject *object)
{
    if (className == QLatin1String("StatusLabel"))
        if (auto *label = qobject_cast<StatusLabel *>(object))
            return new StatusLabelAccessible(label);
    if (className == QLatin1String("BoardArea"))
        if (auto *area = qobject_cast<BoardArea *>(object))
            return new BoardAccessible(area);
    if (className == QLatin1String("QAction"))
        return MenuItemAccessible::create(object);
    // Every button, whichever dialog of whichever part it stands in; a class
    // of its own derived from one of these is met here by its base's name.
    if (className == QLatin1String("QPushButton") || className == QLatin1String("QToolButton")
        || className == QLatin1String("QCheckBox") || className == QLatin1String("QRadioButton")
        || className == QLatin1String("QAbstractButton"))
        return ButtonAccessible::create(object);
    // The tables (the score viewer's grid).
    if (className == QLatin1String("QTableView"))
        if (auto *view = qobject_cast<QTableView *>(object))
            return new TableAccessible(view);
    return nullptr;
}

} // namespace

void installAccessibleInterfaces()
{
    static const bool installed = [] {
        QAccessible::installFactory(vorandelAccessible);
        return true;
    }();
    Q_UNUSED(installed);
}
