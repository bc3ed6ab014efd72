#include "mapview/MapPictureView.h"

#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QWheelEvent>

#include <cmath>
#include <utility>

#include "mapview/MapEditing.h"

namespace tervale::app {
namespace {

// Qt's buttons as the map's bit set: 1 left, 2 right, 4 middle.
int ButtonBits(Qt::MouseButtons buttons)
{
    int bits = mapview::NoButton;
    if (buttons.testFlag(Qt::LeftButton)) {
        bits |= mapview::LeftButton;
    }
    if (buttons.testFlag(Qt::RightButton)) {
        bits |= mapview::RightButton;
    }
    if (buttons.testFlag(Qt::MiddleButton)) {
        bits |= mapview::MiddleButton;
    }
    return bits;
}

QImage Wrap(const mapview::MapImage& image)
{
    // The engine keeps its pixels in one buffer for the picture's life, in
    // the layout of Format_RGB32, so Qt paints them as they are.
    return {reinterpret_cast<const uchar*>(image.Pixels().data()), mapview::MapImage::Width, mapview::MapImage::Height,
            static_cast<qsizetype>(mapview::MapImage::RowBytes), QImage::Format_RGB32};
}

// A one-pixel frame along the inside of a rectangle.
void FrameRect(QPainter& painter, const QRect& rect, const QColor& colour)
{
    if (rect.width() <= 0 || rect.height() <= 0) {
        return;
    }
    painter.fillRect(rect.left(), rect.top(), rect.width(), 1, colour);
    painter.fillRect(rect.left(), rect.bottom(), rect.width(), 1, colour);
    painter.fillRect(rect.left(), rect.top(), 1, rect.height(), colour);
    painter.fillRect(rect.right(), rect.top(), 1, rect.height(), colour);
}

// The region less a pixel all round its edge.
QRegion Eroded(const QRegion& region)
{
    return region & region.translated(1, 0) & region.translated(-1, 0) & region.translated(0, 1) &
           region.translated(0, -1);
}

} // namespace

MapPictureView::MapPictureView(const mapview::MapImage& image, QWidget* parent) : QWidget(parent), m_image(Wrap(image))
{
    setObjectName(QStringLiteral("PictureFront"));
    setFixedSize(mapview::MapImage::Width, mapview::MapImage::Height);
    setMouseTracking(true);
    setFocusPolicy(Qt::NoFocus);
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void MapPictureView::SetScale(double scale)
{
    m_scale = scale;
    m_outlineRings.reset();
    const int side = static_cast<int>(std::ceil(mapview::MapImage::Width * scale));
    setFixedSize(side, side);
    Repaint(rect());
}

QPoint MapPictureView::PicturePixel(QPointF at) const
{
    return {static_cast<int>(std::floor(at.x() / m_scale)), static_cast<int>(std::floor(at.y() / m_scale))};
}

QRect MapPictureView::WidgetRect(const QRect& picture) const
{
    const int left = static_cast<int>(std::floor(picture.left() * m_scale));
    const int top = static_cast<int>(std::floor(picture.top() * m_scale));
    const int right = static_cast<int>(std::ceil((picture.right() + 1) * m_scale));
    const int bottom = static_cast<int>(std::ceil((picture.bottom() + 1) * m_scale));
    return {left, top, right - left, bottom - top};
}

void MapPictureView::ShowChanged(const mapview::PixelRect& changed)
{
    if (!changed.Empty()) {
        Repaint(WidgetRect(QRect(QPoint(changed.Left, changed.Top), QPoint(changed.Right - 1, changed.Bottom - 1))));
    }
}

void MapPictureView::SetOutline(std::vector<QRect> outline, bool oneShape)
{
    if (outline == m_outline && oneShape == m_outlineOneShape) {
        return;
    }
    Repaint(OutlineArea());
    m_outline = std::move(outline);
    m_outlineOneShape = oneShape;
    m_outlineRings.reset();
    Repaint(OutlineArea());
}

void MapPictureView::PaintOutline(QPainter& painter)
{
    // A light line with a dark one inside it, so it shows on land and water
    // alike; solid fills are far cheaper than stroked lines.
    if (!m_outlineOneShape) {
        for (const QRect& cells : m_outline) {
            const QRect outer = WidgetRect(cells);
            const QRect inner = outer.adjusted(1, 1, -1, -1);
            FrameRect(painter, outer, Qt::white);
            FrameRect(painter, inner, Qt::black);
        }
        return;
    }
    if (!m_outlineRings) {
        QRegion shape;
        for (const QRect& cells : m_outline) {
            shape += WidgetRect(cells);
        }
        const QRegion inner = Eroded(shape);
        m_outlineRings.emplace(shape - inner, inner - Eroded(inner));
    }
    for (const QRect& part : m_outlineRings->first) {
        painter.fillRect(part, Qt::white);
    }
    for (const QRect& part : m_outlineRings->second) {
        painter.fillRect(part, Qt::black);
    }
}

QRegion MapPictureView::TakeRequestedRepaint()
{
    return std::exchange(m_requested, QRegion());
}

void MapPictureView::Repaint(const QRect& area)
{
    const QRect inside = area & rect();
    if (!inside.isEmpty()) {
        if (m_recording) {
            m_requested += inside;
        }
        if (m_pointerEdits > 0) {
            m_paintAtEnd += inside;
        } else {
            update(inside);
        }
    }
}

void MapPictureView::PointerEdit(const std::function<void()>& edit)
{
    // A brush stroke changes the picture at every move: painting the change
    // at once, within the pointer's event, spares the round trip of a posted
    // update through the event loop, which on Qt's offscreen platform costs
    // more than the paint itself. On X11 (xcb under Xvfb, measured with
    // bench/PointerStroke.cpp) a posted update gains nothing back: Qt folds
    // the moves that queue up before the editor reads them, so each move it
    // handles has a pass of the loop to itself and update() paints as often
    // as repaint() does. At 125 and at 1000 moves a second both showed a move
    // 0.5-0.75 ms after it was sent (95% within 1.3 ms), were still within
    // 2 ms of the last move and took the same CPU per move within the noise
    // (0.35-0.9 ms, of which this paint is about 3%); a burst of 500 moves in
    // 10 ms reached the editor as 4 or 5 either way, still 4-6 ms after.
    ++m_pointerEdits;
    edit();
    --m_pointerEdits;
    if (m_pointerEdits == 0 && !m_paintAtEnd.isEmpty()) {
        repaint(std::exchange(m_paintAtEnd, QRegion()));
    }
}

QRect MapPictureView::OutlineArea() const
{
    QRect area;
    for (const QRect& cells : m_outline) {
        // The outline's line lies along the rectangle's inner edge.
        area |= WidgetRect(cells);
    }
    return area;
}

void MapPictureView::paintEvent(QPaintEvent* event)
{
    QPainter painter(this);
    // Nearest neighbour: each picture pixel a sharp block at any zoom.
    painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
    for (const QRect& area : event->region()) {
        if (m_scale == 1.0) {
            painter.drawImage(area.topLeft(), m_image, area);
            continue;
        }
        // The picture pixels that cover the area, drawn scaled; the painter
        // clips them to the area.
        const QRect source = QRect(PicturePixel(area.topLeft()), PicturePixel(area.bottomRight())) & m_image.rect();
        if (!source.isEmpty()) {
            const QRectF target(source.left() * m_scale, source.top() * m_scale, source.width() * m_scale,
                                source.height() * m_scale);
            painter.drawImage(target, m_image, QRectF(source));
        }
    }
    PaintOutline(painter);
    if (OnFirstPaint) {
        const std::function<void()> once = std::move(OnFirstPaint);
        OnFirstPaint = nullptr;
        once();
    }
}

void MapPictureView::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton && PanKeyHeld && PanKeyHeld()) {
        m_panning = true;
        m_panFrom = event->globalPosition();
        setCursor(Qt::ClosedHandCursor);
        return;
    }
    // A press reports the button that went down.
    m_eventModifiers = event->modifiers();
    if (OnPress) {
        const QPoint at = PicturePixel(event->position());
        PointerEdit([&] { OnPress(ButtonBits(event->button()), at.x(), at.y()); });
    }
}

void MapPictureView::mouseMoveEvent(QMouseEvent* event)
{
    if (m_panning) {
        const QPointF moved = event->globalPosition() - m_panFrom;
        m_panFrom = event->globalPosition();
        if (OnPan) {
            OnPan(moved.toPoint());
        }
        return;
    }
    // A move reports every button held.
    if (OnMove) {
        const QPoint at = PicturePixel(event->position());
        PointerEdit([&] { OnMove(ButtonBits(event->buttons()), at.x(), at.y()); });
    }
}

void MapPictureView::mouseReleaseEvent(QMouseEvent* event)
{
    if (m_panning && event->button() == Qt::LeftButton) {
        m_panning = false;
        unsetCursor();
        return;
    }
    // A release reports the button that went up.
    if (OnRelease) {
        OnRelease(ButtonBits(event->button()));
    }
}

void MapPictureView::wheelEvent(QWheelEvent* event)
{
    if (event->modifiers().testFlag(Qt::ControlModifier) && OnZoomWheel) {
        OnZoomWheel(event->angleDelta().y(), event->position());
        event->accept();
        return;
    }
    // Without Ctrl the wheel scrolls the view that holds the picture.
    event->ignore();
}

void MapPictureView::leaveEvent(QEvent* event)
{
    if (OnLeave) {
        OnLeave();
    }
    QWidget::leaveEvent(event);
}

} // namespace tervale::app
