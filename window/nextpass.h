// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QMetaObject>
#include <QObject>

#include <utility>

// An action that assistive technology asks for is answered at once, and its
// work (a click, a menu entry, a move on the board: any of which may open a
// modal dialog or end a game) runs in the next pass of the event loop, so
// that the reader that asked is never held until a dialog closes. The
// carrier holds the work: if it is gone by then, nothing runs.
template <typename Work>
void runInNextPass(QObject *carrier, Work &&work)
{
    QMetaObject::invokeMethod(carrier, std::forward<Work>(work), Qt::QueuedConnection);
}
