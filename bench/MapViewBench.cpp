// The editor's whole path for the map: a pointer event on the map window,
// the engine's edit and redraw, and the widget painting what changed, on the
// offscreen platform; set against a full repaint painted the same way.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollArea>

#include <filesystem>
#include <memory>

#include "BenchLevel.h"
#include "mapview/FrmMap.h"
#include "shell/QtHost.h"

namespace {

using namespace tervale;

class NoEditor final : public mapview::ObjectEditorLink {
public:
    void UpdateInfo() override {}
    void Command1_Click() override {}
};

// Counts the paints the picture widget receives.
class PaintCounter final : public QObject {
public:
    bool eventFilter(QObject*, QEvent* event) override
    {
        paints += event->type() == QEvent::Paint ? 1 : 0;
        return false;
    }
    long paints = 0;
};

// The map window shown on its own, over the full repaint's level.
struct MapWindow {
    explicit MapWindow(mapview::EditMode mode)
    {
        bench::FillLevel(state);
        state.Map.Mode = mode;
        window = std::make_unique<app::FrmMap>(state, host, image, editor, std::filesystem::temp_directory_path());
        window->resize(window->sizeHint());
        window->show();
        window->PictureFront()->installEventFilter(&counter);
        host.RedrawMap();
        QApplication::processEvents();
    }
    // A pointer event as the user's would arrive, with its paint.
    void Pointer(QEvent::Type type, QPointF at, Qt::MouseButton button, Qt::MouseButtons held)
    {
        app::MapPictureView& picture = *window->PictureFront();
        QMouseEvent event(type, at, picture.mapToGlobal(at), button, held, Qt::NoModifier);
        QApplication::sendEvent(&picture, &event);
        QApplication::processEvents();
    }
    void Report(benchmark::State& run) const
    {
        run.counters["paints"] =
            benchmark::Counter(static_cast<double>(counter.paints), benchmark::Counter::kAvgIterations);
    }

    shell::ProgramState state;
    mapview::MapImage image;
    app::QtHost host{state, image};
    NoEditor editor;
    std::unique_ptr<app::FrmMap> window;
    PaintCounter counter;
};

void BM_EditorFullRepaint(benchmark::State& run)
{
    MapWindow map(mapview::EditMode::Unit);
    map.counter.paints = 0;
    for (auto _ : run) {
        map.state.Map.Cache.InvalidateAll();
        map.host.RedrawMap();
        QApplication::processEvents();
    }
    map.Report(run);
}
BENCHMARK(BM_EditorFullRepaint);

void BM_EditorUnchangedRedraw(benchmark::State& run)
{
    MapWindow map(mapview::EditMode::Unit);
    map.counter.paints = 0;
    for (auto _ : run) {
        map.host.RedrawMap();
        QApplication::processEvents();
    }
    map.Report(run);
}
BENCHMARK(BM_EditorUnchangedRedraw);

// One stroke of the 8x8 brush: a move with the left or right button held,
// along a diagonal, so every event changes colours and moves the outline.
void BM_EditorBrushEvent(benchmark::State& run)
{
    MapWindow map(mapview::EditMode::Landscape);
    map.state.Level.Map.Fill(500);
    map.state.Map.BrushSize = 4;
    map.host.RedrawMap();
    QApplication::processEvents();
    map.counter.paints = 0;
    int step = 0;
    for (auto _ : run) {
        const int pixel = 20 + (step / 2 * 36) % 470;
        const bool raise = step % 2 == 0;
        map.Pointer(QEvent::MouseMove, QPointF(pixel, pixel), Qt::NoButton, raise ? Qt::LeftButton : Qt::RightButton);
        ++step;
    }
    map.Report(run);
}
BENCHMARK(BM_EditorBrushEvent);

// What any pointer event that paints costs in this toolkit, whatever it
// paints: a bare widget of the map's size in a scroll area, as the map's
// picture is, repaints the one pixel under the pointer at each move. The
// brush event above is this plus the edit, the redraw and a larger paint.
class OnePixel final : public QWidget {
public:
    OnePixel()
    {
        setAttribute(Qt::WA_OpaquePaintEvent);
        setMouseTracking(true);
        setFixedSize(mapview::MapImage::Width, mapview::MapImage::Height);
    }

protected:
    void mouseMoveEvent(QMouseEvent* event) override { repaint(QRect(event->position().toPoint(), QSize(1, 1))); }
    void paintEvent(QPaintEvent* event) override { QPainter(this).fillRect(event->rect(), Qt::darkGreen); }
};

void BM_ToolkitPaintingEvent(benchmark::State& run)
{
    QScrollArea view;
    auto* widget = new OnePixel;
    view.setWidget(widget);
    // All of the widget in view, as the map's picture is in its window.
    view.resize(widget->size() + QSize(40, 40));
    view.show();
    QApplication::processEvents();
    PaintCounter counter;
    widget->installEventFilter(&counter);
    int step = 0;
    for (auto _ : run) {
        const QPointF at(20 + step % 470, 20 + step % 470);
        QMouseEvent event(QEvent::MouseMove, at, widget->mapToGlobal(at), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(widget, &event);
        QApplication::processEvents();
        ++step;
    }
    run.counters["paints"] =
        benchmark::Counter(static_cast<double>(counter.paints), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_ToolkitPaintingEvent);

// One pass of the event loop with nothing to do, which every event takes.
void BM_ToolkitEventLoopPass(benchmark::State& run)
{
    for (auto _ : run) {
        QApplication::processEvents();
    }
}
BENCHMARK(BM_ToolkitEventLoopPass);

} // namespace
