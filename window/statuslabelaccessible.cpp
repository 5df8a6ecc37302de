// SPDX-License-Identifier: GPL-3.0-or-later
#include "statuslabelaccessible.h"

#include "statuslabel.h"

StatusLabelAccessible::StatusLabelAccessible(StatusLabel *label) : QAccessibleWidget(label, QAccessible::StaticText)
{
}

StatusLabel *StatusLabelAccessible::label() const
{
    return static_cast<StatusLabel *>(widget());
}

QString StatusLabelAccessible::text(QAccessible::Text t) const
{
    if (t == QAccessible::Name && label()->accessibleName().isEmpty())
        return label()->text();
    return QAccessibleWidget::text(t);
}
