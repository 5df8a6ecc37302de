// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>

class QPaintDevice;

// Twips (1/1440 inch) to device pixels through the logical dpi of a device:
// 15 twips make one pixel at 96 dpi.
namespace twips {

double perPixel(const QPaintDevice *device);  // 1440 / logical dpi (x)
int toPixels(double twips, double twipsPerPixel);
QRect rect(int left, int top, int width, int height, double twipsPerPixel);
QSize size(int width, int height, double twipsPerPixel);

} // namespace twips
