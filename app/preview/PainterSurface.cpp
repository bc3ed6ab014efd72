/*
 * Turns the preview's line and circle calls into QPainter strokes on a borrowed image, setting a
 * new pen for each shape because the colour comes with the call.
 */
#include "preview/PainterSurface.h"

#include <QColor>
#include <QLineF>
#include <QPen>
#include <QPointF>

namespace tervale::app {
namespace {

QPen Pen(mapview::Colour colour)
{
    QPen pen(QColor(mapview::Red(colour), mapview::Green(colour), mapview::Blue(colour)));
    pen.setWidth(1);
    return pen;
}

} // namespace

// The painter stays open on the image for this object's whole life, so the image must outlive it.
PainterSurface::PainterSurface(QImage& image) : m_image(image), m_painter(&image)
{
    m_painter.setRenderHint(QPainter::Antialiasing, false);
    m_painter.setBrush(Qt::NoBrush);
}

void PainterSurface::Clear()
{
    m_painter.fillRect(m_image.rect(), Qt::black);
}

void PainterSurface::DrawLine(double x1, double y1, double x2, double y2, mapview::Colour colour)
{
    m_painter.setPen(Pen(colour));
    m_painter.drawLine(QLineF(x1, y1, x2, y2));
}

void PainterSurface::DrawCircle(double centreX, double centreY, double radius, mapview::Colour colour)
{
    m_painter.setPen(Pen(colour));
    m_painter.drawEllipse(QPointF(centreX, centreY), radius, radius);
}

} // namespace tervale::app
