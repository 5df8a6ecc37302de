// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QMargins>
#include <QString>

class QWidget;

// Dialogs under the title bar that the toolkit draws itself: their titles
// shown whole, and no dialog lost by its minimise button.
//
// Under X11 and under Wayland compositors that decorate their windows, the
// window system draws each window's title bar and the dialogs keep their
// designed sizes. A Wayland compositor that draws no decorations (weston,
// for one) leaves the title bar to Qt's Wayland plugin, whose title bar
// centres the title on the window's whole width in a font of its own (14
// pixels), between the window's icon and three buttons on the right, and
// cuts what passes them: a dialog designed narrower than its title shows the
// title cut. There the dialog is made wide enough for its title.
//
// That title bar has a minimise button on every window, dialogs included,
// and a compositor such as weston then hides the window with no way to
// bring it back (no task bar): a modal dialog minimised would leave the
// main window blocked for good. There a dialog that is minimised shows again
// at once.
namespace platform {

// Whether the title bar of `window` is the toolkit's own: under Wayland,
// when the window (or, before it shows, another of the program's windows)
// has a frame drawn around its client area.
bool toolkitDrawsTitleBar(const QWidget *window);

// The narrowest client-area width at which the toolkit's title bar shows
// `title` whole, for a window with that frame around its client area.
int wholeTitleWidth(const QString &title, const QMargins &frame);

// Makes `dialog` at least `width` wide. A dialog laid out by a layout gets a
// minimum width; a dialog laid out by hand keeps its design, centred in the
// wider dialog (its children all move right by half the added width).
void widenDialog(QWidget *dialog, int width);

// Fits `dialog` to the toolkit's title bar, where the toolkit draws it:
// from each time the dialog shows, widens it (widenDialog) if it is too
// narrow for its title, and shows it again whenever it is minimised.
// Elsewhere the dialog stays as it is.
void fitTitleBar(QWidget *dialog);

} // namespace platform
