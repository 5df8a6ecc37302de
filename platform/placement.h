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
// window manager. For a maximised window, at least the frame it had before,
// which it gets back as it leaves that state.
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

// The part of `area` (screen coordinates) that a window's frame can be
// trusted to stay in: at a scale that does not come to whole pixels of the
// screen, the frame, the area and the window's place and size are each
// rounded to the program's own pixels, and may each lose up to half of one.
// The whole area at whole scales.
QRect usableArea(const QWidget *window, const QRect &area);

// Moves the window, frame included, back inside `area` (its usable part)
// where it passes it; a window larger than the area keeps its top-left
// corner inside. A maximised or full-screen window is left where it is. For
// a moment afterwards, whenever the window manager frames the window anew
// (as a maximised window leaves that state, with the borders it had not
// while maximised), the window is moved back inside again with that frame.
void keepInside(QWidget *window, const QRect &area);

} // namespace platform
