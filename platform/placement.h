// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QMargins>
#include <QRect>

class QWidget;

// Where top-level windows stand on the screen, counted with the frame that
// the window manager puts around them (title bar and borders), so that the
// whole window, not only its client area, is centred or kept on the screen.
namespace platform {

// Whether the program places its windows on the screen itself. A Wayland
// compositor places every window (a dialog over the window it is transient
// for) and the toolkit ignores the positions a program asks for there:
// the functions below then leave the windows where the compositor puts them.
// Under X11 the program's positions stand.
bool programPlacesWindows();

// The frame around `window`: the window manager's own once the window is
// framed; before that, the frame of another top-level window that is
// framed already (the manager frames its windows alike); none without a
// window manager.
QMargins frameMargins(const QWidget *window);

// The whole window, frame included, at its current size.
QRect outerGeometry(const QWidget *window);

// Centres the whole window on `area` (screen coordinates). When the window
// is not framed yet, its frame is estimated; if the window manager's frame
// turns out otherwise, the window is centred again with the real frame as
// soon as the manager has framed it.
void centreOn(QWidget *window, const QRect &area);
// Centres on the available area of the window's screen (or of the owner's).
void centreOnScreen(QWidget *window, const QWidget *owner = nullptr);
// Centres on the owner, frame included on both sides.
void centreOnOwner(QWidget *window, const QWidget *owner);

// Moves the window, frame included, back inside `area` where it passes it;
// a window larger than the area keeps its top-left corner inside.
void keepInside(QWidget *window, const QRect &area);

} // namespace platform
