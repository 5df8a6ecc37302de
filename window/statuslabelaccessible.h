// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QAccessibleWidget>

class StatusLabel;

// What assistive technology sees of the status line: a static text whose
// name is the caption shown.
class StatusLabelAccessible : public QAccessibleWidget
{
public:
    explicit StatusLabelAccessible(StatusLabel *label);

    QString text(QAccessible::Text t) const override;

private:
    StatusLabel *label() const;
};
