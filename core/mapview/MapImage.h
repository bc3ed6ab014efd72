#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "mapview/DrawingSurface.h"

namespace tervale::mapview {

// A rectangle of picture pixels, [Left, Right) × [Top, Bottom); empty when
// Right <= Left or Bottom <= Top.
struct PixelRect {
    int Left = 0;
    int Top = 0;
    int Right = 0;
    int Bottom = 0;

    bool Empty() const { return Right <= Left || Bottom <= Top; }
    friend bool operator==(const PixelRect&, const PixelRect&) = default;
};

// The 512 × 512 map picture, row by row from the top left, one 32-bit word per
// pixel holding 0xFFRRGGBB: the layout screens paint without converting it.
// The picture keeps the bounding rectangle of the pixels changed since the
// view last took it, so the view repaints only that.
class MapImage final : public DrawingSurface {
public:
    static constexpr int Width = 512;
    static constexpr int Height = 512;
    static constexpr int BytesPerPixel = 4;
    static constexpr std::size_t RowPixels = Width;
    static constexpr std::size_t RowBytes = RowPixels * BytesPerPixel;
    static constexpr std::size_t PixelCount = RowPixels * Height;

    MapImage() : m_pixels(PixelCount, Opaque) {}

    void FillRect(int left, int top, int width, int height, Colour colour) override;
    void SetPixel(int x, int y, Colour colour) override
    {
        ++m_revision;
        if (x >= 0 && x < Width && y >= 0 && y < Height) {
            std::uint32_t& pixel = m_pixels[Offset(x, y)];
            const std::uint32_t value = ToPixel(colour);
            if (pixel != value) {
                pixel = value;
                MarkChanged(x, y, x + 1, y + 1);
            }
        }
    }
    void Present() override
    {
        if (m_onPresent) {
            m_onPresent(*this);
        }
    }

    Colour Pixel(int x, int y) const { return FromPixel(m_pixels[Offset(x, y)]); }
    // The pixels as 0xFFRRGGBB words; the buffer stays where it is for the
    // picture's whole life, so a view may show it without copying.
    const std::vector<std::uint32_t>& Pixels() const { return m_pixels; }
    // The picture as 8-bit red, green and blue bytes, for writing it out.
    std::vector<std::uint8_t> RgbBytes() const;

    // Called on every Present, to hand the picture to a visible view.
    void OnPresent(std::function<void(const MapImage&)> callback) { m_onPresent = std::move(callback); }

    // What changed since the last TakeChanged (the whole picture at first).
    const PixelRect& Changed() const { return m_changed; }
    PixelRect TakeChanged()
    {
        const PixelRect changed = m_changed;
        m_changed = {};
        return changed;
    }
    // For painters that write into PaintBuffer: the pixels they changed.
    void MarkChanged(int left, int top, int right, int bottom)
    {
        if (m_changed.Empty()) {
            m_changed = {left, top, right, bottom};
            return;
        }
        m_changed.Left = left < m_changed.Left ? left : m_changed.Left;
        m_changed.Top = top < m_changed.Top ? top : m_changed.Top;
        m_changed.Right = right > m_changed.Right ? right : m_changed.Right;
        m_changed.Bottom = bottom > m_changed.Bottom ? bottom : m_changed.Bottom;
    }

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

    // Raw access for the renderer's painting; counts as a change, and the
    // painter reports what it changed with MarkChanged.
    std::uint32_t* PaintBuffer()
    {
        ++m_revision;
        return m_pixels.data();
    }

    static constexpr std::uint32_t Opaque = 0xFF000000U;
    // A colour (red + 256 × green + 65536 × blue) as a pixel word, and back.
    static constexpr std::uint32_t ToPixel(Colour colour)
    {
        return Opaque | (colour & 0xFFU) << 16U | (colour & 0xFF00U) | (colour >> 16U & 0xFFU);
    }
    static constexpr Colour FromPixel(std::uint32_t pixel)
    {
        return (pixel >> 16U & 0xFFU) | (pixel & 0xFF00U) | (pixel & 0xFFU) << 16U;
    }
    static constexpr std::size_t Offset(int x, int y)
    {
        return static_cast<std::size_t>(y) * RowPixels + static_cast<std::size_t>(x);
    }

private:
    std::vector<std::uint32_t> m_pixels;
    std::function<void(const MapImage&)> m_onPresent;
    std::uint64_t m_revision = 0;
    PixelRect m_changed{0, 0, Width, Height};
    MarkerMemo m_markers;
};

} // namespace tervale::mapview
