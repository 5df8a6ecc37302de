// SPDX-License-Identifier: GPL-3.0-or-later
#include "tileart.h"

#include <array>
#include <cmath>

namespace tileart {

namespace {

// 5 x 7 glyphs of the digits 0 to 9, one string per row, '#' for ink.
constexpr std::array<std::array<const char *, 7>, 10> Glyphs = {{
    {".###.", "#...#", "#..##", "#.#.#", "##..#", "#...#", ".###."},
    {"..#..", ".##..", "..#..", "..#..", "..#..", "..#..", ".###."},
    {".###.", "#...#", "....#", "...#.", "..#..", ".#...", "#####"},
    {"#####", "...#.", "..#..", "...#.", "....#", "#...#", ".###."},
    {"...#.", "..##.", ".#.#.", "#..#.", "#####", "...#.", "...#."},
    {"#####", "#....", "####.", "....#", "....#", "#...#", ".###."},
    {"..##.", ".#...", "#....", "####.", "#...#", "#...#", ".###."},
    {"#####", "....#", "...#.", "..#..", ".#...", ".#...", ".#..."},
    {".###.", "#...#", "#...#", ".###.", "#...#", "#...#", ".###."},
    {".###.", "#...#", "#...#", ".####", "....#", "...#.", ".##.."},
}};
constexpr int GlyphWidth = 5;
constexpr int GlyphHeight = 7;
constexpr int GlyphScale = 2;

// Colours of the shipped tiles.
constexpr QRgb OpenFill = 0xffc8c8c8;      // flat face of an opened cell
constexpr QRgb OpenGrid = 0xff808080;      // its top and left edge, the grid between open cells
constexpr QRgb StandInFill = 0xffb0b0b0;   // flat face of a stand-in tile
constexpr QRgb BombBody = 0xff000000;
constexpr QRgb BombShine = 0xffffffff;
constexpr QRgb CoveredFace = 0xffc0c0c0;
constexpr QRgb CoveredLight = 0xffffffff;
constexpr QRgb CoveredShadow = 0xff808080;

constexpr std::array<QRgb, 9> DigitInk = {
    0xff000000,  // 0: never drawn
    0xff0000e0,  // 1 blue
    0xff007800,  // 2 green
    0xffd00000,  // 3 red
    0xff000080,  // 4 navy
    0xff800000,  // 5 maroon
    0xff008080,  // 6 teal
    0xff000000,  // 7 black
    0xff900090,  // 8 purple
};

QImage blank(int side, QRgb fill)
{
    QImage image(side, side, QImage::Format_RGB32);
    image.fill(fill);
    return image;
}

QImage openCell()
{
    QImage image = blank(TileSide, OpenFill);
    for (int i = 0; i < TileSide; ++i) {
        image.setPixel(i, 0, OpenGrid);
        image.setPixel(0, i, OpenGrid);
    }
    return image;
}

// The bomb as a set of shapes in a 20-unit square: a round body, eight spikes
// and a shine. The point (u, v) is in units from the top-left corner.
enum class BombPart { None, Body, Shine };

constexpr double Centre = 10.0;
constexpr double SpikeReach = 7.0;          // straight spikes end on this circle
constexpr double DiagonalReach = 6.4;       // the diagonal ones on this one
constexpr double SpikeHalfWidth = 1.0;      // across a straight spike; |dx| - |dy| for a diagonal one
constexpr double ShineCentre = 7.6;         // on both axes
constexpr double ShineRadius = 1.3;
constexpr double IconBodyRadius = 5.0;
constexpr double TileBodyRadius = 5.2;

BombPart bombAt(double u, double v, double bodyRadius)
{
    const double dx = u - Centre, dy = v - Centre;
    const double distance = std::sqrt(dx * dx + dy * dy);
    const double shineX = u - ShineCentre, shineY = v - ShineCentre;
    if (shineX * shineX + shineY * shineY <= ShineRadius * ShineRadius)
        return BombPart::Shine;
    if (distance <= bodyRadius)
        return BombPart::Body;
    if (distance <= SpikeReach) {
        const bool straight = std::abs(dx) <= SpikeHalfWidth || std::abs(dy) <= SpikeHalfWidth;
        const bool diagonal = std::abs(std::abs(dx) - std::abs(dy)) <= SpikeHalfWidth && distance <= DiagonalReach;
        if (straight || diagonal)
            return BombPart::Body;
    }
    return BombPart::None;
}

void drawBomb(QImage &image, double bodyRadius)
{
    const double unitsPerPixel = 20.0 / image.width();
    // Every part of the bomb lies within SpikeReach of the centre: the pixels
    // whose centres lie outside that square (one pixel more on each side, for
    // rounding) are left alone without asking.
    const auto firstPixel = [&](int size) {
        return qBound(0, int(std::floor((Centre - SpikeReach) / unitsPerPixel - 0.5)) - 1, size);
    };
    const auto endPixel = [&](int size) {
        return qBound(0, int(std::ceil((Centre + SpikeReach) / unitsPerPixel - 0.5)) + 2, size);
    };
    // Opaque pixels are written straight into the lines; other formats go
    // through setPixel.
    const bool direct = image.format() == QImage::Format_RGB32 || image.format() == QImage::Format_ARGB32;
    for (int y = firstPixel(image.height()); y < endPixel(image.height()); ++y) {
        QRgb *line = direct ? reinterpret_cast<QRgb *>(image.scanLine(y)) : nullptr;
        for (int x = firstPixel(image.width()); x < endPixel(image.width()); ++x) {
            const double u = (x + 0.5) * unitsPerPixel;
            const double v = (y + 0.5) * unitsPerPixel;
            const BombPart part = bombAt(u, v, bodyRadius);
            if (part == BombPart::None)
                continue;
            const QRgb colour = part == BombPart::Body ? BombBody : BombShine;
            if (line)
                line[x] = colour;
            else
                image.setPixel(x, y, colour);
        }
    }
}

bool validCount(int count)
{
    return count >= 0 && count <= 8;
}

// Top-left corner that centres a scaled glyph in a tile.
constexpr int GlyphLeft = (TileSide - GlyphWidth * GlyphScale) / 2;
constexpr int GlyphTop = (TileSide - GlyphHeight * GlyphScale) / 2;

} // namespace

QColor digitColor(int count)
{
    return validCount(count) ? QColor::fromRgb(DigitInk[static_cast<std::size_t>(count)]) : QColor(Qt::black);
}

void drawDigit(QImage &image, int digit, int x, int y, int scale, QColor color)
{
    if (digit < 0 || digit > 9 || scale < 1)
        return;
    const QRgb ink = color.rgb();
    const auto &glyph = Glyphs[static_cast<std::size_t>(digit)];
    for (int row = 0; row < GlyphHeight; ++row) {
        for (int column = 0; column < GlyphWidth; ++column) {
            if (glyph[static_cast<std::size_t>(row)][column] != '#')
                continue;
            for (int dy = 0; dy < scale; ++dy) {
                for (int dx = 0; dx < scale; ++dx) {
                    const int px = x + column * scale + dx;
                    const int py = y + row * scale + dy;
                    if (image.rect().contains(px, py))
                        image.setPixel(px, py, ink);
                }
            }
        }
    }
}

QImage numberTile(int count)
{
    QImage image = openCell();
    if (count >= 1 && count <= 8)
        drawDigit(image, count, GlyphLeft, GlyphTop, GlyphScale, digitColor(count));
    return image;
}

QImage bombTile()
{
    QImage image = openCell();
    drawBomb(image, TileBodyRadius);
    return image;
}

QImage icon(int side)
{
    QImage image = blank(side, CoveredFace);
    // A raised cell: a light top-left bevel and a shadow at the bottom right,
    // each about a tenth of the side.
    const int bevel = qMax(1, side / 10);
    for (int y = 0; y < side; ++y) {
        auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));  // RGB32: opaque colours as they are
        for (int x = 0; x < side; ++x) {
            const bool lightBand = x < bevel || y < bevel;
            const bool shadowBand = x >= side - bevel || y >= side - bevel;
            // Where the two bands meet (top-right and bottom-left corners) the
            // diagonal splits them.
            const bool light = lightBand && (!shadowBand || x + y < side - 1);
            if (light)
                line[x] = CoveredLight;
            else if (shadowBand)
                line[x] = CoveredShadow;
        }
    }
    drawBomb(image, IconBodyRadius);
    return image;
}

QByteArray iconSvg()
{
    // The shapes of icon() in its 20-unit square; numbers are written with
    // a fixed format, so the text is the same on every machine.
    const auto n = [](double value) { return QByteArray::number(value, 'f', 4); };
    const auto colour = [](QRgb rgb) { return QColor::fromRgb(rgb).name().toLatin1(); };
    const QByteArray bevel = n(20.0 / 10);
    const QByteArray far = n(20.0 - 20.0 / 10);
    // A diagonal spike: the band |dx| - |dy| within the half width, i.e. a
    // bar that half width over the square root of two on each side of the diagonal.
    const QByteArray diagonalHalf = n(SpikeHalfWidth / std::sqrt(2.0));

    QByteArray svg;
    svg += "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
    svg += "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"64\" height=\"64\" viewBox=\"0 0 20 20\">\n";
    svg += "  <defs>\n";
    svg += "    <clipPath id=\"straight\"><circle cx=\"" + n(Centre) + "\" cy=\"" + n(Centre) + "\" r=\"" + n(SpikeReach) + "\"/></clipPath>\n";
    svg += "    <clipPath id=\"diagonal\"><circle cx=\"" + n(Centre) + "\" cy=\"" + n(Centre) + "\" r=\"" + n(DiagonalReach) + "\"/></clipPath>\n";
    svg += "  </defs>\n";
    svg += "  <rect width=\"20\" height=\"20\" fill=\"" + colour(CoveredFace) + "\"/>\n";
    svg += "  <path d=\"M0 0H20L" + far + " " + bevel + "H" + bevel + "V" + far + "L0 20Z\" fill=\"" + colour(CoveredLight) + "\"/>\n";
    svg += "  <path d=\"M20 0V20H0L" + bevel + " " + far + "H" + far + "V" + bevel + "Z\" fill=\"" + colour(CoveredShadow) + "\"/>\n";
    svg += "  <g fill=\"" + colour(BombBody) + "\">\n";
    svg += "    <g clip-path=\"url(#straight)\">\n";
    svg += "      <rect x=\"0\" y=\"" + n(Centre - SpikeHalfWidth) + "\" width=\"20\" height=\"" + n(2 * SpikeHalfWidth) + "\"/>\n";
    svg += "      <rect x=\"" + n(Centre - SpikeHalfWidth) + "\" y=\"0\" width=\"" + n(2 * SpikeHalfWidth) + "\" height=\"20\"/>\n";
    svg += "    </g>\n";
    svg += "    <g clip-path=\"url(#diagonal)\">\n";
    for (const char *angle : {"45", "-45"})
        svg += "      <rect x=\"-10\" y=\"-" + diagonalHalf + "\" width=\"20\" height=\"" + n(2 * SpikeHalfWidth / std::sqrt(2.0))
               + "\" transform=\"translate(" + n(Centre) + " " + n(Centre) + ") rotate(" + angle + ")\"/>\n";
    svg += "    </g>\n";
    svg += "    <circle cx=\"" + n(Centre) + "\" cy=\"" + n(Centre) + "\" r=\"" + n(IconBodyRadius) + "\"/>\n";
    svg += "  </g>\n";
    svg += "  <circle cx=\"" + n(ShineCentre) + "\" cy=\"" + n(ShineCentre) + "\" r=\"" + n(ShineRadius) + "\" fill=\"" + colour(BombShine) + "\"/>\n";
    svg += "</svg>\n";
    return svg;
}

QImage standInNumber(int count)
{
    QImage image = blank(TileSide, StandInFill);
    if (count >= 1 && count <= 8)
        drawDigit(image, count, GlyphLeft, GlyphTop, GlyphScale, Qt::black);
    return image;
}

QImage standInBomb()
{
    QImage image = blank(TileSide, StandInFill);
    const QRgb disc = 0xff404040;
    for (int y = 0; y < TileSide; ++y) {
        for (int x = 0; x < TileSide; ++x) {
            const double dx = x + 0.5 - 10.0, dy = y + 0.5 - 10.0;
            if (dx * dx + dy * dy <= 6.0 * 6.0)
                image.setPixel(x, y, disc);
        }
    }
    return image;
}

} // namespace tileart
