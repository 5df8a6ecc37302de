// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// What a weston with its debug interface on shows (started by
// run-under-weston.sh on its headless backend, or by nested-weston.sh in a
// window of another compositor, named then by VORANDEL_WESTON_DISPLAY), read
// from outside the program: the windows of its scene, as weston-debug prints
// them, and screenshots from weston-screenshooter.

#include <QImage>
#include <QList>
#include <QRect>
#include <QString>

namespace weston {

// A top-level window of the scene: its whole surface on the screen, the
// title bar and frame that the toolkit draws included.
struct Window
{
    QString title;
    QRect surface;
};

// The scene's top-level windows, the topmost first (none when weston-debug
// could not be run).
QList<Window> windows();
// The first window with that title (a null surface when there is none).
Window window(const QString &title);
// Waits until a window with that title has a surface of that size; gives it
// as it was last seen.
Window waitForSurfaceSize(const QString &title, QSize size, int timeoutMs = 5000);

// The whole screen (a null image when the screenshot failed).
QImage screenshot();

} // namespace weston
