#pragma once

#include <QImage>
#include <QWidget>

#include <filesystem>

#include "mapview/MaintenancePrompt.h"
#include "mapview/MapImage.h"
#include "mapview/ObjectEditorLink.h"
#include "shell/ProgramState.h"

namespace tervale::app {

class QtHost;

// The visible map picture: shows the presented 512 × 512 image pixel for
// pixel and hands pointer presses and moves to the map window.
class MapPicture final : public QWidget {
public:
    explicit MapPicture(QWidget* parent);

    void SetImage(QImage image);
    const QImage& Image() const { return m_image; }

    // Called with the buttons as a bit set (1 left, 2 right, 4 middle).
    std::function<void(int button, int px, int py)> OnPress;
    std::function<void(int button, int px, int py)> OnMove;
    std::function<void(int button)> OnRelease;
    // Called once, at the end of the first paint that shows a picture.
    std::function<void()> OnFirstPaint;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    QImage m_image;
};

// The map window, "Map": the level's map picture, edited with the mouse (the
// brush in landscape mode, the object picker in unit mode), and the hidden
// maintenance prompt, which listens to every key typed on the window.
class FrmMap final : public QWidget {
    Q_OBJECT

public:
    FrmMap(shell::ProgramState& state, QtHost& host, mapview::MapImage& image, mapview::ObjectEditorLink& editor,
           const std::filesystem::path& programFolder, QWidget* parent = nullptr);
    ~FrmMap() override;

    MapPicture* PictureFront() const { return m_pictureFront; }

    // The zoom as a percentage of the picture's size, or FitZoom for the
    // whole picture in the window whatever its size.
    static constexpr int FitZoom = 0;
    int ZoomPercent() const { return m_zoomPercent; }
    void SetZoomPercent(int percent);
    // Where the picture is scrolled to: the view's top left corner in the
    // zoomed picture's pixels.
    QPoint ScrollPosition() const;
    void SetScrollPosition(QPoint position);
    const mapview::MaintenancePrompt& Prompt() const { return m_prompt; }

    // A press or a move over the picture, with the buttons as a bit set
    // (1 left, 2 right, 4 middle).
    void PictureFront_MouseDown(int button, int px, int py);
    void PictureFront_MouseMove(int button, int px, int py);

    // A gesture on the picture: from a button's press to its release (the
    // last button held), for the undo history to make one step of it.
    std::function<void(int button)> GestureStarted;
    std::function<void()> GestureEnded;
    // A typed character, for the hidden prompt.
    void Form_KeyPress(char key);

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void Present(const mapview::MapImage& image);

    shell::ProgramState& m_state;
    QtHost& m_host;
    mapview::MapImage& m_image;
    mapview::ObjectEditorLink& m_editor;
    mapview::MaintenancePrompt m_prompt;
    int m_gestureButtons = 0; // the buttons pressed since the gesture began
    int m_zoomPercent = 100;
    MapPicture* m_pictureFront = nullptr;
};

} // namespace tervale::app
