// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QAccessibleInterface>

// The part of an accessible interface that a leaf of the tree shares (an
// entry of a menu, a cell or a header of a table): no children, and a text
// that assistive technology reads but does not set.
class LeafAccessible : public QAccessibleInterface
{
public:
    QAccessibleInterface *child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface *) const override { return -1; }
    QAccessibleInterface *childAt(int, int) const override { return nullptr; }
    void setText(QAccessible::Text, const QString &) override {}
};
