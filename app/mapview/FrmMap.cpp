/*
 * Connects the map picture to editing, zooming and scrolling. The picture widget turns mouse
 * events into picture pixels and reports them through callbacks set in the constructor; presses
 * and moves go on to EditMapAt, and the image's present callback brings changed pixels back to the
 * screen. Zoom requests end in ShowScale, which resizes the picture and scrolls it to keep one
 * point still. The last pointer position is kept in unzoomed picture pixels, so the brush outline
 * can be rebuilt when the brush, mode or zoom changes. Typed characters go to the maintenance
 * prompt.
 */
#include "mapview/FrmMap.h"

#include <QKeyEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

#include "mapview/BrushFootprint.h"
#include "mapview/MapEditing.h"
#include "shell/QtHost.h"

namespace tervale::app {
namespace {

// Side of a map cell in unzoomed picture pixels: 128 cells of 4 make the picture's 512.
constexpr int CellPixels = 4;
// A wheel's notch, in eighths of a degree.
constexpr int WheelNotch = 120;

} // namespace

FrmMap::FrmMap(shell::ProgramState& state, QtHost& host, mapview::MapImage& image, mapview::ObjectEditorLink& editor,
               const std::filesystem::path& programFolder, QWidget* parent)
    : QWidget(parent), m_state(state), m_host(host), m_image(image), m_editor(editor),
      m_prompt(mapview::ReadPromptWords(programFolder), programFolder)
{
    setObjectName(QStringLiteral("frmMap"));
    setWindowTitle(QStringLiteral("Map"));
    setFocusPolicy(Qt::StrongFocus);
    setMinimumSize(128, 128);

    m_view = new QScrollArea(this);
    m_view->setObjectName(QStringLiteral("MapView"));
    m_view->setFrameShape(QFrame::NoFrame);
    m_view->setAlignment(Qt::AlignCenter);
    m_view->setBackgroundRole(QPalette::Dark);
    // The window keeps the keyboard: every typed key is the hidden prompt's.
    m_view->setFocusPolicy(Qt::NoFocus);
    m_pictureFront = new MapPictureView(image, m_view);
    m_view->setWidget(m_pictureFront);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_view);

    m_pictureFront->OnPress = [this](int button, int px, int py) { PictureFront_MouseDown(button, px, py); };
    m_pictureFront->OnMove = [this](int button, int px, int py) { PictureFront_MouseMove(button, px, py); };
    m_pictureFront->OnRelease = [this](int) {
        mapview::EndStroke(m_state);
        // A Ctrl+click returns from its press before its button is noted, so its release finds 0
        // here and reports no end for a gesture that was not started.
        if (m_gestureButtons != 0 && GestureEnded) {
            GestureEnded();
        }
        m_gestureButtons = 0;
        m_picking = false;
    };
    m_pictureFront->OnLeave = [this] {
        m_pointer.reset();
        ShowOutline();
    };
    m_pictureFront->PanKeyHeld = [this] { return m_spaceHeld; };
    m_pictureFront->OnPan = [this](QPoint moved) {
        // Subtracted so the picture follows the hand: a drag 10 pixels to the right lowers the
        // scroll value by 10. The scroll bars clamp at their ends.
        m_view->horizontalScrollBar()->setValue(m_view->horizontalScrollBar()->value() - moved.x());
        m_view->verticalScrollBar()->setValue(m_view->verticalScrollBar()->value() - moved.y());
    };
    m_pictureFront->OnZoomWheel = [this](int delta, QPointF at) {
        // Fine wheels send less than a notch at a time, so turns add up and the rest is kept.
        // Three turns of 50 reach 150: one step, with 30 left over.
        m_wheelTurned += delta;
        // Taken in the view's coordinates before the loops, because a step resizes and scrolls the
        // picture while the point in the view stays valid for the next step.
        const QPointF anchor = m_pictureFront->mapTo(m_view->viewport(), at);
        for (; m_wheelTurned >= WheelNotch; m_wheelTurned -= WheelNotch) {
            ZoomStep(+1, anchor);
        }
        for (; m_wheelTurned <= -WheelNotch; m_wheelTurned += WheelNotch) {
            ZoomStep(-1, anchor);
        }
    };
    m_image.OnPresent([this](const mapview::MapImage& presented) { Present(presented); });
}

FrmMap::~FrmMap()
{
    // The image's callback captures this window, so it is cleared before the window is gone; a
    // later present would call into a destroyed object.
    m_image.OnPresent({});
}

QSize FrmMap::sizeHint() const
{
    // One pixel wider than the picture, as the window has always been.
    return {mapview::MapImage::Width + 1, mapview::MapImage::Height};
}

void FrmMap::SetZoomPercent(int percent)
{
    // A percentage that is neither Fit nor one of the steps falls back to 100, as 150 would.
    const bool known = percent == FitZoom || std::find(ZoomSteps.begin(), ZoomSteps.end(), percent) != ZoomSteps.end();
    m_zoomPercent = known ? percent : 100;
    const QPointF centre = QRectF(m_view->viewport()->rect()).center();
    ShowScale(m_zoomPercent == FitZoom ? FitScale() : m_zoomPercent / 100.0, centre);
    if (ZoomChanged) {
        ZoomChanged(m_zoomPercent);
    }
}

void FrmMap::ZoomIn()
{
    ZoomStep(+1, QRectF(m_view->viewport()->rect()).center());
}

void FrmMap::ZoomOut()
{
    ZoomStep(-1, QRectF(m_view->viewport()->rect()).center());
}

void FrmMap::ZoomStep(int direction, QPointF anchor)
{
    // From Fit, the steps go on from the scale it shows.
    const double shown = m_pictureFront->Scale() * 100.0;
    int next = direction > 0 ? ZoomSteps.back() : ZoomSteps.front();
    if (direction > 0) {
        // The half percent keeps a step from being found as its own neighbour through rounding. A
        // Fit scale of 150 % goes up to 200; at 400 nothing lies above, so it stays.
        const auto* above =
            std::find_if(ZoomSteps.begin(), ZoomSteps.end(), [&](int step) { return step > shown + 0.5; });
        next = above != ZoomSteps.end() ? *above : ZoomSteps.back();
    } else {
        // Searched from the largest step down, so the first one below the scale is the nearest:
        // 150 goes to 100.
        const auto below =
            std::find_if(ZoomSteps.rbegin(), ZoomSteps.rend(), [&](int step) { return step < shown - 0.5; });
        next = below != ZoomSteps.rend() ? *below : ZoomSteps.front();
    }
    // Storing a step also ends Fit, so later resizes no longer change the scale.
    m_zoomPercent = next;
    ShowScale(next / 100.0, anchor);
    if (ZoomChanged) {
        ZoomChanged(m_zoomPercent);
    }
}

double FrmMap::FitScale() const
{
    // The size the view would have without scroll bars, so bars showing now do not alter the
    // result.
    const QSize room = m_view->maximumViewportSize();
    // The shorter side decides: 1024 by 768 gives 768 / 512 = 1.5. The floor of 1 keeps the scale
    // above zero, as ShowScale and the picture widget divide by it.
    return std::max(std::min(room.width(), room.height()), 1) / static_cast<double>(mapview::MapImage::Width);
}

void FrmMap::ShowScale(double scale, QPointF anchor)
{
    const double before = m_pictureFront->Scale();
    // Worked out before the picture is resized, while the old scale still holds. With scale 1, no
    // scrolling and an anchor at 100, the picture point is 100; at scale 2 it lies at 200, so
    // scrolling to 200 - 100 = 100 puts it back under the anchor.
    const QPointF picturePoint = QPointF(m_pictureFront->mapFrom(m_view->viewport(), anchor.toPoint())) / before;
    // The scroll area follows the picture's new size at once.
    m_pictureFront->SetScale(scale);
    const QPointF target = picturePoint * scale - anchor;
    m_view->horizontalScrollBar()->setValue(static_cast<int>(std::lround(target.x())));
    m_view->verticalScrollBar()->setValue(static_cast<int>(std::lround(target.y())));
    ShowOutline();
}

QPoint FrmMap::ScrollPosition() const
{
    return {m_view->horizontalScrollBar()->value(), m_view->verticalScrollBar()->value()};
}

void FrmMap::SetScrollPosition(QPoint position)
{
    m_view->horizontalScrollBar()->setValue(position.x());
    m_view->verticalScrollBar()->setValue(position.y());
}

void FrmMap::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // Only Fit follows the window's size; a chosen step keeps its scale. ZoomChanged is not
    // called, since the stored setting is still Fit.
    if (m_zoomPercent == FitZoom) {
        ShowScale(FitScale(), QRectF(m_view->viewport()->rect()).center());
    }
}

void FrmMap::BrushChanged()
{
    ShowOutline();
}

void FrmMap::ShowOutline()
{
    // Stays empty outside landscape mode or with no cell under the pointer, and an empty list
    // removes the outline shown before.
    std::vector<QRect> outline;
    if (m_pointer && m_state.Map.Mode == mapview::EditMode::Landscape) {
        if (const auto cell = mapview::CellAtPixel(m_pointer->x(), m_pointer->y())) {
            const sculpt::BrushKernel& kernel =
                m_state.Map.Kernels.Get(m_state.Map.Sculpt.Shape, m_state.Map.BrushSize);
            for (const mapview::CellRect& cells : mapview::BrushFootprint(*cell, kernel)) {
                // Cell numbers start at 1, pixels at 0: a rectangle at X 3, 2 cells wide, starts
                // at pixel 8 and is 8 wide. The picture widget applies the zoom.
                outline.emplace_back((cells.X - 1) * CellPixels, (cells.Y - 1) * CellPixels, cells.Width * CellPixels,
                                     cells.Height * CellPixels);
            }
        }
    }
    // For a square brush each rectangle gets its own frame; for the other shapes the rectangles
    // are merged and framed as one.
    m_pictureFront->SetOutline(std::move(outline), m_state.Map.Sculpt.Shape != sculpt::BrushShape::Square);
}

void FrmMap::PictureFront_MouseDown(int button, int px, int py)
{
    m_pointer = QPoint(px, py);
    const bool landscape = m_state.Map.Mode == mapview::EditMode::Landscape;
    // Ctrl+click picks only when no gesture is under way; during one, a left press with Ctrl joins
    // it like any other.
    if (landscape && button == mapview::LeftButton && m_gestureButtons == 0 &&
        m_pictureFront->EventModifiers().testFlag(Qt::ControlModifier)) {
        // Ctrl+click picks a height; the drag that may follow edits nothing.
        m_picking = true;
        mapview::PickFlattenHeight(m_state, m_host, px, py);
        if (FlattenHeightPicked) {
            FlattenHeightPicked();
        }
        return;
    }
    // Other buttons pressed while a pick is held are ignored, until a release clears the flag.
    if (m_picking) {
        return;
    }
    // Each press begins a stroke (what the middle button flattens to); only
    // the first button of a gesture starts the gesture, a second one joins it.
    if (button != mapview::NoButton) {
        mapview::BeginStroke(m_state, px, py);
        if (m_gestureButtons == 0 && GestureStarted) {
            GestureStarted(button);
        }
    }
    m_gestureButtons |= button;
    ShowOutline();
    // A press passes on just the button that went down, while a move passes all the buttons held.
    mapview::EditMapAt(m_state, m_editor, m_host, px, py, button);
}

void FrmMap::PictureFront_MouseMove(int button, int px, int py)
{
    m_pointer = QPoint(px, py);
    ShowOutline();
    // The pick's left button is still down during its drag; passing NoButton keeps it from being
    // taken as a brush stroke.
    mapview::EditMapAt(m_state, m_editor, m_host, px, py, m_picking ? mapview::NoButton : button);
}

void FrmMap::Form_KeyPress(char key)
{
    m_prompt.Form_KeyPress(
        key, [this](const std::string& prompt, const std::string& title) { return m_host.AskText(prompt, title); },
        m_state.Packs, m_host);
}

void FrmMap::keyPressEvent(QKeyEvent* event)
{
    // Key repeats are ignored here and on release: a held key can send repeated releases too,
    // which would drop the flag in between.
    if (event->key() == Qt::Key_Space && !event->isAutoRepeat()) {
        m_spaceHeld = true;
    }
    // Every typed character goes to the prompt, the space included.
    const QByteArray typed = event->text().toLatin1();
    // Keys without text, such as the arrows, go to the base class instead of the prompt.
    if (typed.isEmpty()) {
        QWidget::keyPressEvent(event);
        return;
    }
    for (const char key : typed) {
        Form_KeyPress(key);
    }
}

void FrmMap::keyReleaseEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Space && !event->isAutoRepeat()) {
        m_spaceHeld = false;
    }
    QWidget::keyReleaseEvent(event);
}

void FrmMap::focusOutEvent(QFocusEvent* event)
{
    // With the focus elsewhere the key's release is not delivered here, and a flag left on would
    // turn the next left drag into a pan.
    m_spaceHeld = false;
    QWidget::focusOutEvent(event);
}

void FrmMap::Present(const mapview::MapImage&)
{
    // The picture widget shows the engine's pixels; only what changed is repainted.
    m_pictureFront->ShowChanged(m_image.TakeChanged());
}

} // namespace tervale::app
