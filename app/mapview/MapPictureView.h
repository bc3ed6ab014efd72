#pragma once

#include <QImage>
#include <QRegion>
#include <QWidget>

#include <functional>
#include <optional>
#include <utility>
#include <vector>

#include "mapview/MapImage.h"

namespace tervale::app {

// The visible map picture: shows the engine's 512 × 512 picture at a scale,
// straight from the engine's own pixels, and hands pointer events to the map
// window in picture pixels whatever the scale. Over the picture it draws the
// outline of what the brush would touch.
class MapPictureView final : public QWidget {
public:
    MapPictureView(const mapview::MapImage& image, QWidget* parent);

    // The engine's pixels as Qt sees them; no copy is made.
    const QImage& Image() const { return m_image; }

    // Widget pixels per picture pixel; 1 shows each picture pixel as one
    // device-independent pixel. Resizes the widget to the scaled picture.
    double Scale() const { return m_scale; }
    void SetScale(double scale);
    // The picture pixel under a point of the widget, and the widget's
    // rectangle that shows a rectangle of picture pixels.
    QPoint PicturePixel(QPointF at) const;
    QRect WidgetRect(const QRect& picture) const;

    // Repaints the widget where the picture changed.
    void ShowChanged(const mapview::PixelRect& changed);
    // The rectangles of picture pixels to outline; empty for none. Each
    // rectangle gets a frame of its own, or, for a shape made of rows that
    // touch, the shape they make together gets one.
    void SetOutline(std::vector<QRect> outline, bool oneShape = false);
    const std::vector<QRect>& Outline() const { return m_outline; }
    // The widget's area asked to be repainted since the last call, for
    // checking that a redraw repaints no more than it changed. Kept only
    // once RecordRepaints has been called: the sum costs every event.
    void RecordRepaints() { m_recording = true; }
    QRegion TakeRequestedRepaint();

    // Called with the buttons as a bit set (1 left, 2 right, 4 middle) and
    // the position in picture pixels.
    std::function<void(int button, int px, int py)> OnPress;
    // The keyboard modifiers held at the pointer event being handled.
    Qt::KeyboardModifiers EventModifiers() const { return m_eventModifiers; }
    std::function<void(int button, int px, int py)> OnMove;
    std::function<void(int button)> OnRelease;
    std::function<void()> OnLeave;
    // Called once, at the end of the first paint.
    std::function<void()> OnFirstPaint;
    // Whether a left drag pans the view instead of editing, and the pan:
    // how far the pointer moved in widget pixels.
    std::function<bool()> PanKeyHeld;
    std::function<void(QPoint moved)> OnPan;
    // A wheel turned with Ctrl held: eighths of a degree, and where.
    std::function<void(int delta, QPointF at)> OnZoomWheel;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    void Repaint(const QRect& area);
    // Runs a pointer's edit and paints what it changed before returning.
    void PointerEdit(const std::function<void()>& edit);
    QRect OutlineArea() const;
    void PaintOutline(QPainter& painter);

    QImage m_image;
    double m_scale = 1.0;
    std::vector<QRect> m_outline;
    bool m_outlineOneShape = false;
    // The frame of a shape outline in widget pixels, made when first painted.
    std::optional<std::pair<QRegion, QRegion>> m_outlineRings;
    bool m_recording = false;
    QRegion m_requested;
    // While a pointer's edit runs, what it changes waits here to be painted
    // at its end.
    int m_pointerEdits = 0;
    QRegion m_paintAtEnd;
    Qt::KeyboardModifiers m_eventModifiers;
    bool m_panning = false;
    QPointF m_panFrom;
};

} // namespace tervale::app
