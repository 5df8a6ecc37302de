// SPDX-License-Identifier: GPL-3.0-or-later
#include "twips.h"

#include <QPaintDevice>
#include <cmath>

namespace twips {

double perPixel(const QPaintDevice *device)
{
    const int dpi = device ? device->logicalDpiX() : 96;
    // A dpi of zero or less also counts as 96, so the divisor stays positive.
    return 1440.0 / (dpi > 0 ? dpi : 96);
}

int toPixels(double value, double twipsPerPixel)
{
    return static_cast<int>(std::lround(value / twipsPerPixel));
}

// Rounds the edges, not the size, so rectangles that touch in twips touch in pixels: at 15 twips
// per pixel, left 20 and width 20 span 1 to 3.
QRect rect(int left, int top, int width, int height, double tpp)
{
    const int l = toPixels(left, tpp);
    const int t = toPixels(top, tpp);
    return QRect(l, t, toPixels(left + width, tpp) - l, toPixels(top + height, tpp) - t);
}

QSize size(int width, int height, double tpp)
{
    return QSize(toPixels(width, tpp), toPixels(height, tpp));
}

} // namespace twips
