#pragma once

#include <QImage>
#include <QPainter>

#include "preview/PreviewSurface.h"

namespace tervale::app {

// Draws the preview into a picture with QPainter: one-pixel lines and circle
// outlines without smoothing, on a black background.
class PainterSurface : public preview::PreviewSurface {
public:
    explicit PainterSurface(QImage& image);

    void Clear() override;
    void DrawLine(double x1, double y1, double x2, double y2, mapview::Colour colour) override;
    void DrawCircle(double centreX, double centreY, double radius, mapview::Colour colour) override;

private:
    QImage& m_image;
    QPainter m_painter;
};

} // namespace tervale::app
