// Runs the editor's benchmarks on the offscreen platform, then sets each
// against its floor from the same run.
#include <QApplication>

#include "RatioReporter.h"

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    return tervale::bench::RunBenchmarks(
        argc, argv,
        {
            // The targets: what the editor adds to the toolkit's own cost of
            // the same kind of event, against a full repaint with its paint.
            {"editor: (brush event - toolkit painting event) / full repaint + paint", "BM_EditorBrushEvent",
             "BM_EditorFullRepaint", 1.0 / 10, "BM_ToolkitPaintingEvent"},
            {"editor: (unchanged redraw - toolkit loop pass) / full repaint + paint", "BM_EditorUnchangedRedraw",
             "BM_EditorFullRepaint", 1.0 / 20, "BM_ToolkitEventLoopPass"},
            // The raw rows, for comparison.
            {"editor: brush event + redraw + paint / full repaint + paint", "BM_EditorBrushEvent",
             "BM_EditorFullRepaint", 0},
            {"editor: unchanged redraw / full repaint + paint", "BM_EditorUnchangedRedraw", "BM_EditorFullRepaint", 0},
            {"toolkit: an event that paints one pixel / the same", "BM_ToolkitPaintingEvent", "BM_EditorFullRepaint",
             0},
            {"toolkit: a pass of the event loop / the same", "BM_ToolkitEventLoopPass", "BM_EditorFullRepaint", 0},
        });
}
