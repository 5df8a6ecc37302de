// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Finding the program's windows the way the toolkit knows them, for tests that
// act on a dialog while it is open.

#include <QApplication>
#include <QWidget>

// The first window of type W the application has (shown or not, until it is
// deleted), or nullptr.
template <class W>
W *windowOf()
{
    for (QWidget *widget : QApplication::topLevelWidgets())
        if (W *window = qobject_cast<W *>(widget))
            return window;
    return nullptr;
}
