#pragma once

#include "mapview/Colour.h"

namespace tervale::mapview {

// Where the map is painted: an off-screen picture that is handed to the visible
// view when it is presented.
class DrawingSurface {
public:
    virtual ~DrawingSurface() = default;
    // Fills the rectangle of pixels [left, left + width) × [top, top + height).
    virtual void FillRect(int left, int top, int width, int height, Colour colour) = 0;
    // Sets one pixel; pixels outside the picture are ignored.
    virtual void SetPixel(int x, int y, Colour colour) = 0;
    // Shows the finished picture.
    virtual void Present() = 0;
};

} // namespace tervale::mapview
