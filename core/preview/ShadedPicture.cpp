/*
 * Keeps two buffers of the same size, one of packed pixels and one of depths, both stored row by
 * row so that pixel (x, y) sits at y × width + x. A new picture is opaque black and infinitely
 * far; drawing code clears it, whole or by rows, writes through the raw pointers and reads back
 * single colours or packed bytes.
 */
#include "preview/ShadedPicture.h"

#include <algorithm>
#include <cstddef>

namespace tervale::preview {
namespace {

// Widening before the multiplication keeps a large picture from overflowing int, and a negative
// side counts as 0.
std::size_t Area(int width, int height)
{
    return static_cast<std::size_t>(std::max(width, 0)) * static_cast<std::size_t>(std::max(height, 0));
}

} // namespace

ShadedPicture::ShadedPicture(int width, int height)
    : m_width(std::max(width, 0)), m_height(std::max(height, 0)), m_pixels(Area(width, height), 0xFF000000U),
      m_depth(Area(width, height), 0.0F)
{
}

void ShadedPicture::Clear(mapview::Colour background)
{
    std::fill(m_pixels.begin(), m_pixels.end(), ToPixel(background));
    std::fill(m_depth.begin(), m_depth.end(), 0.0F);
}

void ShadedPicture::Clear(mapview::Colour background, int firstRow, int endRow)
{
    const auto width = static_cast<std::ptrdiff_t>(m_width);
    const int first = std::clamp(firstRow, 0, m_height);
    // A reversed range becomes empty: rows 5 to 3 give first 5 and end 5.
    const int end = std::max(std::clamp(endRow, 0, m_height), first);
    std::fill(m_pixels.begin() + first * width, m_pixels.begin() + end * width, ToPixel(background));
    std::fill(m_depth.begin() + first * width, m_depth.begin() + end * width, 0.0F);
}

mapview::Colour ShadedPicture::Pixel(int x, int y) const
{
    if (x < 0 || y < 0 || x >= m_width || y >= m_height) {
        return 0;
    }
    return FromPixel(
        m_pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(m_width) + static_cast<std::size_t>(x)]);
}

std::vector<std::uint8_t> ShadedPicture::RgbBytes() const
{
    std::vector<std::uint8_t> rgb(m_pixels.size() * 3);
    std::uint8_t* out = rgb.data();
    for (const std::uint32_t pixel : m_pixels) {
        *out++ = static_cast<std::uint8_t>(pixel >> 16U);
        *out++ = static_cast<std::uint8_t>(pixel >> 8U);
        *out++ = static_cast<std::uint8_t>(pixel);
    }
    return rgb;
}

} // namespace tervale::preview
