#include "mapview/MapImage.h"

#include <algorithm>

namespace tervale::mapview {

void MapImage::FillRect(int left, int top, int width, int height, Colour colour)
{
    ++m_revision;
    const int x0 = std::max(left, 0);
    const int y0 = std::max(top, 0);
    const int x1 = std::min(left + width, Width);
    const int y1 = std::min(top + height, Height);
    for (int y = y0; y < y1; ++y) {
        std::uint8_t* pixel = m_pixels.data() + Offset(x0, y);
        for (int x = x0; x < x1; ++x, pixel += BytesPerPixel) {
            PutPixel(pixel, colour);
        }
    }
}

} // namespace tervale::mapview
