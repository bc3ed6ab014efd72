#pragma once

#include <memory>

#include <QImage>
#include <QPoint>
#include <QTimer>
#include <QWidget>

#include "level/Level.h"
#include "mapview/MapState.h"
#include "preview/PreviewData.h"
#include "preview/ShadedRenderer.h"

class QCheckBox;
class QLabel;

namespace tervale::app {

// The "3D view" window: the level as a shaded relief with its water and
// objects, turned with the mouse (left drag turns it, the wheel zooms, a
// double-click puts the camera back), or as the wire frame of the preview
// window when "Wire frame" is ticked. It follows the level: every change marks
// the picture stale, and a timer draws it again at most ten times a second,
// so a brush stroke never waits for it.
class FrmView3D : public QWidget {
    Q_OBJECT

public:
    // The shortest time between two redraws that follow changes to the level.
    static constexpr int RedrawIntervalMs = 100;
    // Degrees the view turns per pixel dragged.
    static constexpr float DegreesPerPixel = 0.4F;

    FrmView3D(const level::Level& level, const mapview::MapState& marks, QWidget* parent = nullptr);
    ~FrmView3D() override;

    // The level changed: the picture is drawn again when the timer runs out.
    void LevelChanged();

    const preview::OrbitCamera& Camera() const { return m_options.Camera; }
    QLabel* Picture() const { return m_picture; }
    QCheckBox* WireFrame() const { return m_wireFrame; }
    const QImage& Image() const { return m_image; }
    // How many pictures were drawn, for the tests of the redraw timer.
    int FramesDrawn() const { return m_framesDrawn; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    // Draws the picture now at the size the window gives it.
    void Draw();
    void DrawShaded();
    void DrawWireFrame();
    void TimerElapsed();

    const level::Level& m_level;
    const mapview::MapState& m_marks;
    preview::ShadedOptions m_options;
    preview::ShadedRenderer m_renderer;
    std::unique_ptr<preview::ShadedPicture> m_shaded;
    std::unique_ptr<preview::PreviewData> m_wireData;
    QImage m_image;
    QLabel* m_picture;
    QCheckBox* m_wireFrame;
    QTimer m_timer;
    bool m_stale = true;
    bool m_dragging = false;
    QPoint m_dragFrom;
    int m_framesDrawn = 0;
};

} // namespace tervale::app
