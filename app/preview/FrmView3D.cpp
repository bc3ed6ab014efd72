/*
 * Keeps a picture of the level on a label and redraws it along two paths. Mouse input filtered off
 * the label and the check box draw at once, while level changes, showing and resizing go through
 * one shared single-shot timer. Draw takes the shaded or the wire-frame route; both leave their
 * result in m_image, which then goes to the label as a pixmap. Level changes made while the window
 * is hidden only leave m_stale set, and the next show draws them.
 */
#include "preview/FrmView3D.h"

#include <cmath>

#include <QCheckBox>
#include <QLabel>
#include <QMouseEvent>
#include <QPixmap>
#include <QVBoxLayout>
#include <QWheelEvent>

#include "preview/PainterSurface.h"

namespace tervale::app {
namespace {

// One notch of the wheel brings the camera this much nearer.
constexpr float ZoomPerNotch = 0.9F;
// Qt counts wheel turns in eighths of a degree, and a usual notch is 15 degrees.
constexpr int WheelNotch = 120;

} // namespace

// The level and the marks are held by reference, so both must outlive the window.
FrmView3D::FrmView3D(const level::Level& level, const mapview::MapState& marks, QWidget* parent)
    : QWidget(parent), m_level(level), m_marks(marks), m_wireData(std::make_unique<preview::PreviewData>()),
      m_picture(new QLabel(this)), m_wireFrame(new QCheckBox(QStringLiteral("Wire frame"), this))
{
    setWindowTitle(QStringLiteral("3D view"));
    setObjectName(QStringLiteral("frmView3D"));

    m_picture->setObjectName(QStringLiteral("picView3D"));
    // The picture follows the window's size rather than holding it.
    m_picture->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
    m_picture->setMinimumSize(64, 48);
    m_picture->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    m_picture->installEventFilter(this);
    m_wireFrame->setObjectName(QStringLiteral("chkWireFrame"));
    auto* hint = new QLabel(QStringLiteral("Drag to turn, wheel to zoom, double-click to reset."), this);
    hint->setObjectName(QStringLiteral("lblHint"));

    auto* bar = new QHBoxLayout;
    bar->addWidget(m_wireFrame);
    bar->addStretch();
    bar->addWidget(hint);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_picture, 1);
    layout->addLayout(bar);

    // Showing and resizing draw at once (a zero interval); changes to the
    // level wait for the full interval.
    m_timer.setSingleShot(true);
    connect(&m_timer, &QTimer::timeout, this, [this] { TimerElapsed(); });
    connect(m_wireFrame, &QCheckBox::toggled, this, [this] { Draw(); });
}

FrmView3D::~FrmView3D() = default;

void FrmView3D::LevelChanged()
{
    // Only a flag and, at most once per interval, a timer start: cheap enough
    // for every step of a brush stroke.
    m_stale = true;
    // A running timer is left alone, as restarting it would put the redraw off for as long as a
    // stroke lasts. Changes at 0, 30 and 60 ms give one picture at 100 ms.
    if (isVisible() && !m_timer.isActive()) {
        m_timer.start(RedrawIntervalMs);
    }
}

void FrmView3D::TimerElapsed()
{
    // A drag may have drawn the picture since the timer started, which clears m_stale and leaves
    // nothing to do here.
    if (m_stale && isVisible()) {
        Draw();
    }
}

void FrmView3D::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (m_stale) {
        m_timer.start(0);
    }
}

void FrmView3D::Draw()
{
    m_stale = false;
    if (m_wireFrame->isChecked()) {
        DrawWireFrame();
    } else {
        DrawShaded();
    }
    m_picture->setPixmap(QPixmap::fromImage(m_image));
    ++m_framesDrawn;
}

void FrmView3D::DrawShaded()
{
    const QSize size = m_picture->size();
    // The buffer is kept between frames and replaced only when the label's size has changed.
    if (!m_shaded || m_shaded->Width() != size.width() || m_shaded->Height() != size.height()) {
        m_shaded = std::make_unique<preview::ShadedPicture>(size.width(), size.height());
    }
    m_renderer.Render(m_level, m_marks, m_options, *m_shaded);
    // The picture's pixels are laid out as Qt's RGB32; the image only borrows them.
    m_image = QImage(reinterpret_cast<const uchar*>(m_shaded->Pixels()), m_shaded->Width(), m_shaded->Height(),
                     static_cast<qsizetype>(m_shaded->Width()) * 4, QImage::Format_RGB32);
}

void FrmView3D::DrawWireFrame()
{
    const QSize size = m_picture->size();
    m_image = QImage(size, QImage::Format_RGB32);
    preview::CreatePreviewData(*m_wireData, m_level, size.width(), size.height());
    // The surface's painter ends with this function, before Draw turns the image into a pixmap.
    PainterSurface surface(m_image);
    preview::DrawSurface(*m_wireData, surface);
}

bool FrmView3D::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != m_picture) {
        return QWidget::eventFilter(watched, event);
    }
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() == Qt::LeftButton) {
            m_dragging = true;
            m_dragFrom = mouse->position().toPoint();
        }
        return true;
    }
    case QEvent::MouseMove: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (!m_dragging || !(mouse->buttons() & Qt::LeftButton)) {
            return false;
        }
        const QPoint at = mouse->position().toPoint();
        const QPoint moved = at - m_dragFrom;
        // Moving the start point along makes each event turn the view by its own step only: 10
        // pixels give 4 degrees.
        m_dragFrom = at;
        m_options.Camera.Turn(static_cast<float>(moved.x()) * DegreesPerPixel,
                              static_cast<float>(moved.y()) * DegreesPerPixel);
        Draw();
        return true;
    }
    case QEvent::MouseButtonRelease: m_dragging = false; return true;
    // Qt sends this in place of the second press, so no drag starts from it.
    case QEvent::MouseButtonDblClick:
        m_options.Camera.Reset();
        Draw();
        return true;
    case QEvent::Wheel: {
        const int notches = static_cast<QWheelEvent*>(event)->angleDelta().y();
        if (notches != 0) {
            // The division is in floating point, so part notches count: 240 gives a factor of
            // 0.81, -120 about 1.11.
            m_options.Camera.Zoom(std::pow(ZoomPerNotch, static_cast<float>(notches) / WheelNotch));
            Draw();
        }
        return true;
    }
    case QEvent::Resize:
        if (isVisible()) {
            m_stale = true;
            // This cuts short a wait already running, and resizes that arrive before the timer
            // fires share one drawing.
            m_timer.start(0);
        }
        return false;
    default: return false;
    }
}

} // namespace tervale::app
