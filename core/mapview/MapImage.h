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
    static constexpr std::size_t RowBytes = static_cast<std::size_t>(Width) * BytesPerPixel;
    static constexpr std::size_t ByteCount = RowBytes * Height;

    MapImage() : m_pixels(ByteCount, 0) {}

    void FillRect(int left, int top, int width, int height, Colour colour) override;
    void SetPixel(int x, int y, Colour colour) override
    {
        ++m_revision;
        if (x >= 0 && x < Width && y >= 0 && y < Height) {
            PutPixel(m_pixels.data() + Offset(x, y), colour);
        }
    }
    void Present() override
    {
        if (m_onPresent) {
            m_onPresent(*this);
        }
    }

    Colour Pixel(int x, int y) const
    {
        const std::uint8_t* pixel = m_pixels.data() + Offset(x, y);
        return Rgb(pixel[0], pixel[1], pixel[2]);
    }
    const std::vector<std::uint8_t>& Bytes() const { return m_pixels; }

    // Called on every Present, to hand the picture to a visible view.
    void OnPresent(std::function<void(const MapImage&)> callback) { m_onPresent = std::move(callback); }

    // Counts the changes made to the picture, so the renderer can tell whether
    // anything but itself painted since its last redraw.
    std::uint64_t Revision() const { return m_revision; }

    // What the renderer knows of the object markers it last painted here.
    struct MarkerMemo {
        bool valid = false;
        std::uint64_t revision = 0;     // the picture's revision right after those markers
        std::vector<std::uint64_t> key; // everything the markers were drawn from
    };
    MarkerMemo& Markers() { return m_markers; }

    // Raw access for the renderer's painting; counts as a change.
    std::uint8_t* PaintBuffer()
    {
        ++m_revision;
        return m_pixels.data();
    }

    static void PutPixel(std::uint8_t* pixel, Colour colour)
    {
        pixel[0] = Red(colour);
        pixel[1] = Green(colour);
        pixel[2] = Blue(colour);
    }
    static std::size_t Offset(int x, int y)
    {
        return static_cast<std::size_t>(y) * RowBytes + static_cast<std::size_t>(x) * BytesPerPixel;
    }

private:
    std::vector<std::uint8_t> m_pixels;
    std::function<void(const MapImage&)> m_onPresent;
    std::uint64_t m_revision = 0;
    MarkerMemo m_markers;
};

} // namespace tervale::mapview
