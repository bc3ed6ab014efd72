#pragma once

#include <QWidget>

#include <array>
#include <filesystem>
#include <functional>
#include <optional>

#include "mapview/MaintenancePrompt.h"
#include "mapview/MapImage.h"
#include "mapview/MapPictureView.h"
#include "mapview/ObjectEditorLink.h"
#include "shell/ProgramState.h"

class QScrollArea;

namespace tervale::app {

class QtHost;

// The map window, "Map": the level's map picture in a view that zooms and
// scrolls, edited with the mouse (the brush in landscape mode, the object
// picker in unit mode), and the hidden maintenance prompt, which listens to
// every key typed on the window.
class FrmMap final : public QWidget {
    Q_OBJECT

public:
    FrmMap(shell::ProgramState& state, QtHost& host, mapview::MapImage& image, mapview::ObjectEditorLink& editor,
           const std::filesystem::path& programFolder, QWidget* parent = nullptr);
    ~FrmMap() override;

    MapPictureView* PictureFront() const { return m_pictureFront; }
    QScrollArea* View() const { return m_view; }
    const mapview::MaintenancePrompt& Prompt() const { return m_prompt; }

    // The zoom as a percentage of the picture's size, or FitZoom for the
    // whole picture in the window whatever its size.
    static constexpr int FitZoom = 0;
    static constexpr std::array<int, 5> ZoomSteps{50, 100, 200, 300, 400};
    int ZoomPercent() const { return m_zoomPercent; }
    void SetZoomPercent(int percent);
    // One step up or down the zoom steps from the scale shown now.
    void ZoomIn();
    void ZoomOut();
    // Where the picture is scrolled to: the view's top left corner in the
    // zoomed picture's pixels.
    QPoint ScrollPosition() const;
    void SetScrollPosition(QPoint position);
    // Called after the zoom changed, with the new percentage.
    std::function<void(int percent)> ZoomChanged;

    // The brush or the mode changed: the outline follows.
    void BrushChanged();

    // A press or a move over the picture, with the buttons as a bit set
    // (1 left, 2 right, 4 middle).
    void PictureFront_MouseDown(int button, int px, int py);
    void PictureFront_MouseMove(int button, int px, int py);

    // A gesture on the picture: from a button's press to its release (the
    // last button held), for the undo history to make one step of it.
    std::function<void(int button)> GestureStarted;
    std::function<void()> GestureEnded;
    // Ctrl+click in landscape mode picked the height the middle button flattens to.
    std::function<void()> FlattenHeightPicked;
    // A typed character, for the hidden prompt.
    void Form_KeyPress(char key);

    QSize sizeHint() const override;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void Present(const mapview::MapImage& image);
    // Shows the picture at a scale, keeping the picture point under a point
    // of the view where it is.
    void ShowScale(double scale, QPointF anchor);
    double FitScale() const;
    void ZoomStep(int direction, QPointF anchor);
    void ShowOutline();

    shell::ProgramState& m_state;
    QtHost& m_host;
    mapview::MapImage& m_image;
    mapview::ObjectEditorLink& m_editor;
    mapview::MaintenancePrompt m_prompt;
    int m_gestureButtons = 0; // the buttons pressed since the gesture began
    bool m_picking = false;   // a Ctrl+click picking a height, until its release
    int m_zoomPercent = 100;
    int m_wheelTurned = 0;           // eighths of a degree not yet turned into a zoom step
    bool m_spaceHeld = false;        // Space + left drag pans
    std::optional<QPoint> m_pointer; // the picture pixel under the pointer
    QScrollArea* m_view = nullptr;
    MapPictureView* m_pictureFront = nullptr;
};

} // namespace tervale::app
