/*
 * Draws lines and circle outlines into a tightly packed buffer of RGB bytes. DrawLine and
 * DrawCircle turn their real coordinates into whole pixels through Pixelate, then walk the shape
 * in integer steps and hand each point to SetPixel. SetPixel drops points outside the picture, so
 * the walks do no clipping of their own.
 */
#include "preview/RasterSurface.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace tervale::preview {
namespace {

// Coordinates far outside any picture are held back so the stepping below
// stays within int and ends in reasonable time.
constexpr double CoordinateLimit = 1 << 20;

int Pixelate(double value)
{
    // NaN would pass through the clamp unchanged and has no defined rounding, so it is caught
    // first; both infinities also end up at the positive limit.
    if (!std::isfinite(value)) {
        return static_cast<int>(CoordinateLimit);
    }
    return static_cast<int>(std::lround(std::clamp(value, -CoordinateLimit, CoordinateLimit)));
}

} // namespace

// The buffer's size is worked out from the members, not the arguments, so m_width and m_height
// must stay declared before m_rgb. A negative size gives an empty picture.
RasterSurface::RasterSurface(int width, int height)
    : m_width(std::max(width, 0)), m_height(std::max(height, 0)),
      m_rgb(static_cast<std::size_t>(m_width) * static_cast<std::size_t>(m_height) * 3, 0)
{
}

void RasterSurface::Clear()
{
    std::fill(m_rgb.begin(), m_rgb.end(), std::uint8_t{0});
}

mapview::Colour RasterSurface::Pixel(int x, int y) const
{
    if (x < 0 || y < 0 || x >= m_width || y >= m_height) {
        return 0;
    }
    const std::size_t at =
        (static_cast<std::size_t>(y) * static_cast<std::size_t>(m_width) + static_cast<std::size_t>(x)) * 3;
    return mapview::Rgb(m_rgb[at], m_rgb[at + 1], m_rgb[at + 2]);
}

void RasterSurface::SetPixel(int x, int y, mapview::Colour colour)
{
    if (x < 0 || y < 0 || x >= m_width || y >= m_height) {
        return;
    }
    const std::size_t at =
        (static_cast<std::size_t>(y) * static_cast<std::size_t>(m_width) + static_cast<std::size_t>(x)) * 3;
    m_rgb[at] = mapview::Red(colour);
    m_rgb[at + 1] = mapview::Green(colour);
    m_rgb[at + 2] = mapview::Blue(colour);
}

// Bresenham's line, both end points included.
void RasterSurface::DrawLine(double x1, double y1, double x2, double y2, mapview::Colour colour)
{
    int x = Pixelate(x1);
    int y = Pixelate(y1);
    const int endX = Pixelate(x2);
    const int endY = Pixelate(y2);
    const int dx = std::abs(endX - x);
    // Kept negative so that one error term serves both axes. From (0, 0) to (3, 1), dx is 3, dy is
    // −1 and the error starts at 2; the pixels are (0, 0), (1, 0), (2, 1) and (3, 1).
    const int dy = -std::abs(endY - y);
    const int stepX = x < endX ? 1 : -1;
    const int stepY = y < endY ? 1 : -1;
    int error = dx + dy;
    while (true) {
        SetPixel(x, y, colour);
        if (x == endX && y == endY) {
            return;
        }
        // Taken once before both tests, so the change made by the x step does not sway the y step;
        // both may happen, giving a diagonal move.
        const int twice = 2 * error;
        if (twice >= dy) {
            error += dy;
            x += stepX;
        }
        if (twice <= dx) {
            error += dx;
            y += stepY;
        }
    }
}

// The midpoint circle, drawn in its eight symmetric octants.
void RasterSurface::DrawCircle(double centreX, double centreY, double radius, mapview::Colour colour)
{
    const int cx = Pixelate(centreX);
    const int cy = Pixelate(centreY);
    const int r = std::min(Pixelate(radius), m_width + m_height);
    if (r <= 0) {
        SetPixel(cx, cy, colour);
        return;
    }
    int x = r;
    int y = 0;
    int decision = 1 - r;
    while (y <= x) {
        for (const auto& [px, py] : {std::pair{x, y}, std::pair{y, x}}) {
            SetPixel(cx + px, cy + py, colour);
            SetPixel(cx - px, cy + py, colour);
            SetPixel(cx + px, cy - py, colour);
            SetPixel(cx - px, cy - py, colour);
        }
        ++y;
        // y has already moved on here. With r = 3 the decision runs −2, 1, 2 and the points are
        // (3, 0), (3, 1) and (2, 2); then y passes x and the loop ends.
        if (decision < 0) {
            decision += 2 * y + 1;
        } else {
            --x;
            decision += 2 * (y - x) + 1;
        }
    }
}

} // namespace tervale::preview
