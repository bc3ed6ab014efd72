#pragma once

#include "mapview/Colour.h"

namespace tervale::preview {

// What the wire-frame preview is drawn on: a picture measured in pixels, with
// x to the right and y downwards. Positions need not be whole numbers.
class PreviewSurface {
public:
    virtual ~PreviewSurface() = default;
    // Empties the whole picture to its background.
    virtual void Clear() = 0;
    virtual void DrawLine(double x1, double y1, double x2, double y2, mapview::Colour colour) = 0;
    // The outline of a circle.
    virtual void DrawCircle(double centreX, double centreY, double radius, mapview::Colour colour) = 0;
};

} // namespace tervale::preview
