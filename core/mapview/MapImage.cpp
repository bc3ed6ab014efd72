/*
 * Fills rectangles in the map picture and exports its pixels as bytes.
 */
#include "mapview/MapImage.h"

#include <algorithm>

namespace tervale::mapview {

void MapImage::FillRect(int left, int top, int width, int height, Colour colour)
{
    // Counted even when the rectangle turns out to lie wholly outside.
    ++m_revision;
    // Cuts to the picture: left −2 with width 4 fills columns 0 and 1.
    const int x0 = std::max(left, 0);
    const int y0 = std::max(top, 0);
    const int x1 = std::min(left + width, Width);
    const int y1 = std::min(top + height, Height);
    if (x0 >= x1 || y0 >= y1) {
        return;
    }
    const std::uint32_t value = ToPixel(colour);
    for (int y = y0; y < y1; ++y) {
        std::fill_n(m_pixels.begin() + static_cast<std::ptrdiff_t>(Offset(x0, y)), x1 - x0, value);
    }
    // Marks the whole cut rectangle, even where the colour was already the same.
    MarkChanged(x0, y0, x1, y1);
}

std::vector<std::uint8_t> MapImage::RgbBytes() const
{
    std::vector<std::uint8_t> bytes(PixelCount * 3);
    std::uint8_t* out = bytes.data();
    // The narrowing casts drop the higher bits, including the opaque byte.
    for (const std::uint32_t pixel : m_pixels) {
        *out++ = static_cast<std::uint8_t>(pixel >> 16U);
        *out++ = static_cast<std::uint8_t>(pixel >> 8U);
        *out++ = static_cast<std::uint8_t>(pixel);
    }
    return bytes;
}

} // namespace tervale::mapview
