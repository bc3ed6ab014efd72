#pragma once

#include <cstdint>
#include <cstring>
#include <functional>
#include <vector>

#include "mapview/DrawingSurface.h"

namespace tervale::mapview {

// The 512 × 512 map picture as 24-bit RGB bytes, row by row from the top left.
class MapImage final : public DrawingSurface {
public:
    static constexpr int Width = 512;
    static constexpr int Height = 512;
    static constexpr int BytesPerPixel = 3;
    static constexpr std::size_t ByteCount = static_cast<std::size_t>(Width) * Height * BytesPerPixel;

    MapImage() : m_pixels(ByteCount, 0) {}

    void FillRect(int left, int top, int width, int height, Colour colour) override;
    void SetPixel(int x, int y, Colour colour) override
    {
        if (x >= 0 && x < Width && y >= 0 && y < Height) {
            std::uint8_t* pixel = m_pixels.data() + Offset(x, y);
            pixel[0] = Red(colour);
            pixel[1] = Green(colour);
            pixel[2] = Blue(colour);
        }
    }
    void Present() override
    {
        if (m_onPresent) {
            m_onPresent(*this);
        }
    }

    // Fills one 4 × 4 cell square at (left, top), which must lie inside the picture.
    void FillCell(int left, int top, Colour colour)
    {
        const std::uint8_t pattern[12] = {Red(colour), Green(colour), Blue(colour), Red(colour),
                                          Green(colour), Blue(colour), Red(colour), Green(colour),
                                          Blue(colour), Red(colour), Green(colour), Blue(colour)};
        std::uint8_t* target = m_pixels.data() + Offset(left, top);
        for (int row = 0; row < 4; ++row, target += Width * BytesPerPixel) {
            std::memcpy(target, pattern, sizeof pattern);
        }
    }

    Colour Pixel(int x, int y) const
    {
        const std::uint8_t* pixel = m_pixels.data() + Offset(x, y);
        return Rgb(pixel[0], pixel[1], pixel[2]);
    }
    const std::vector<std::uint8_t>& Bytes() const { return m_pixels; }
    std::vector<std::uint8_t>& Bytes() { return m_pixels; }

    // Called on every Present, to hand the picture to a visible view.
    void OnPresent(std::function<void(const MapImage&)> callback) { m_onPresent = std::move(callback); }

private:
    static std::size_t Offset(int x, int y)
    {
        return (static_cast<std::size_t>(y) * Width + static_cast<std::size_t>(x)) * BytesPerPixel;
    }

    std::vector<std::uint8_t> m_pixels;
    std::function<void(const MapImage&)> m_onPresent;
};

// MapImage::FillRect is defined inline below so that the renderer's fast path can
// paint a cell without a call.
inline void MapImage::FillRect(int left, int top, int width, int height, Colour colour)
{
    const int x0 = left < 0 ? 0 : left;
    const int y0 = top < 0 ? 0 : top;
    const int x1 = left + width > Width ? Width : left + width;
    const int y1 = top + height > Height ? Height : top + height;
    if (x0 >= x1 || y0 >= y1) {
        return;
    }
    const std::uint8_t rgb[3] = {Red(colour), Green(colour), Blue(colour)};
    std::uint8_t row[Width * BytesPerPixel];
    const auto rowBytes = static_cast<std::size_t>(x1 - x0) * BytesPerPixel;
    for (std::size_t i = 0; i < rowBytes; ++i) {
        row[i] = rgb[i % BytesPerPixel];
    }
    for (int y = y0; y < y1; ++y) {
        std::uint8_t* target = m_pixels.data() + Offset(x0, y);
        for (std::size_t i = 0; i < rowBytes; ++i) {
            target[i] = row[i];
        }
    }
}

} // namespace tervale::mapview
