#pragma once

#include <cstdint>
#include <vector>

#include "mapview/Colour.h"

namespace tervale::preview {

// The shaded view's picture: 32-bit pixels 0xFFRRGGBB in rows from the top
// (the layout of a Qt RGB32 image, so the editor shows it without copying),
// and beside it a depth buffer of inverse distances (0 is infinitely far).
class ShadedPicture {
public:
    ShadedPicture(int width, int height);

    int Width() const { return m_width; }
    int Height() const { return m_height; }

    // Fills the picture with a colour and the depth buffer with "far".
    void Clear(mapview::Colour background);
    // The same for rows firstRow..endRow − 1 only.
    void Clear(mapview::Colour background, int firstRow, int endRow);

    std::uint32_t* Pixels() { return m_pixels.data(); }
    const std::uint32_t* Pixels() const { return m_pixels.data(); }
    float* Depth() { return m_depth.data(); }
    const float* Depth() const { return m_depth.data(); }

    // The pixel's colour, or 0 outside the picture.
    mapview::Colour Pixel(int x, int y) const;
    // Rows from the top, three bytes (red, green, blue) per pixel.
    std::vector<std::uint8_t> RgbBytes() const;

    // A colour as a pixel value and back.
    static std::uint32_t ToPixel(mapview::Colour colour)
    {
        return 0xFF000000U | std::uint32_t{mapview::Red(colour)} << 16U | std::uint32_t{mapview::Green(colour)} << 8U |
               mapview::Blue(colour);
    }
    static mapview::Colour FromPixel(std::uint32_t pixel)
    {
        return mapview::Rgb(pixel >> 16U & 0xFFU, pixel >> 8U & 0xFFU, pixel & 0xFFU);
    }

private:
    int m_width;
    int m_height;
    std::vector<std::uint32_t> m_pixels;
    std::vector<float> m_depth;
};

} // namespace tervale::preview
