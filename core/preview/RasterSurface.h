#pragma once

#include <cstdint>
#include <vector>

#include "preview/PreviewSurface.h"

namespace tervale::preview {

// A preview surface that draws into 24-bit RGB rows in memory, for writing the
// picture to a file without a window. Lines and circle outlines are one pixel
// wide, their end points and centres rounded to whole pixels; what falls
// outside the picture is cut off. The background is black.
class RasterSurface : public PreviewSurface {
public:
    RasterSurface(int width, int height);

    void Clear() override;
    void DrawLine(double x1, double y1, double x2, double y2, mapview::Colour colour) override;
    void DrawCircle(double centreX, double centreY, double radius, mapview::Colour colour) override;

    int Width() const { return m_width; }
    int Height() const { return m_height; }
    // Rows from the top, three bytes (red, green, blue) per pixel.
    const std::vector<std::uint8_t>& Bytes() const { return m_rgb; }
    // The pixel's colour, or 0 outside the picture.
    mapview::Colour Pixel(int x, int y) const;

private:
    void SetPixel(int x, int y, mapview::Colour colour);

    int m_width;
    int m_height;
    std::vector<std::uint8_t> m_rgb;
};

} // namespace tervale::preview
