// Runs the engine's benchmarks, then sets each against its floor from the
// same run and prints the ratios with their targets.
#include "RatioReporter.h"

// Each row gives a label, the benchmark measured, the benchmark it is divided by, and the target
// for that ratio. With a full repaint of 10 ms, the target of 1.0 / 20 stands for an unchanged
// redraw of 0.5 ms. The fractions are written with 1.0 because 1 / 20 in whole numbers would be 0,
// the value used by the row that is there for comparison.
int main(int argc, char** argv)
{
    // Benchmarks are named by text, which the compiler cannot check, so renaming a benchmark
    // function means changing its rows here as well. For example, BM_CatalogueSortDescending and
    // BM_CatalogueSortAscending must match the names registered in CatalogueBench.cpp. An ending
    // such as /8 is the argument that the benchmark library adds to the name. The selection rows
    // do not share BM_FullRepaint: each is set against a repaint listed under its own name with
    // :FullRepaint added.
    return tervale::bench::RunBenchmarks(
        argc, argv,
        {
            {"full repaint / fill floor", "BM_FullRepaint", "BM_FillFloor", 3.0},
            {"unchanged redraw (unit mode) / full repaint", "BM_UnchangedRedraw", "BM_FullRepaint", 1.0 / 20},
            {"unchanged redraw (landscape) / full repaint", "BM_UnchangedRedrawLandscape", "BM_FullRepaint", 1.0 / 20},
            {"brush stroke + redraw / full repaint", "BM_BrushStroke", "BM_FullRepaint", 1.0 / 10},
            {"soft brush, radius 8 + redraw / full repaint", "BM_SoftBrushStroke/8", "BM_FullRepaint", 1.0 / 10},
            {"soft brush, radius 32 + redraw / full repaint", "BM_SoftBrushStroke/32", "BM_FullRepaint", 1.0 / 4},
            {"load + save / durable read + write (temporaries, flushes, renames)", "BM_LoadSave", "BM_DurableReadWrite",
             1.5},
            {"load + save / raw read + write in place (for comparison)", "BM_LoadSave", "BM_RawReadWrite", 0},
            {"random level (defaults) / its draws + writes", "BM_RandomLevel", "BM_RandomLevelFloor", 2.0},
            {"pack add to 5000 entries, full / copy of the pack", "BM_PackAddToFull", "BM_PackCopy", 3.0},
            {"pack add to 5000 entries, with room / copy", "BM_PackAddWithRoom", "BM_PackCopy", 3.0},
            {"catalogue sort of 32768, descending / ascending", "BM_CatalogueSortDescending",
             "BM_CatalogueSortAscending", 3.0},
            {"heightmap import 1024x1024 / libpng decode", "BM_HeightmapImport", "BM_HeightmapImportFloor", 2.0},
            {"heightmap export 128x128 / libpng encode", "BM_HeightmapExport", "BM_HeightmapExportFloor", 2.0},
            {"shaded 800 x 600 frame / picture + depth fill", "BM_ShadedFrame", "BM_ShadedFrameFloor", 10.0},
            {"history: record a brush event's step / full repaint", "BM_HistoryRecordBrushEvent", "BM_FullRepaint",
             1.0 / 10},
            {"history: undo \"Create the map!\" + redraw / full repaint", "BM_HistoryUndoCreateMap", "BM_FullRepaint",
             2.0},
            {"history: redo \"Create the map!\" + redraw / full repaint", "BM_HistoryRedoCreateMap", "BM_FullRepaint",
             2.0},
            {"history: undo \"Create the map!\" to water / its repaint", "BM_HistoryUndoCreateMapToWater",
             "BM_FullRepaintOfWater", 2.0},
            {"selection: move 1000 objects + step + redraw / full repaint in turn", "BM_SelectionMoveAll",
             "BM_SelectionMoveAll:FullRepaint", 1.0},
            {"selection: delete 1000 objects + step + redraw / full repaint in turn", "BM_SelectionDeleteAll",
             "BM_SelectionDeleteAll:FullRepaint", 1.0},
            {"selection: owner of 1000 objects + step + redraw / full repaint in turn", "BM_SelectionSetOwnerAll",
             "BM_SelectionSetOwnerAll:FullRepaint", 1.0},
            {"selection: select all / none + redraw / full repaint in turn", "BM_SelectionSelectAll",
             "BM_SelectionSelectAll:FullRepaint", 1.0},
            {"selection: paste 500 objects + step + redraw / full repaint in turn", "BM_SelectionPasteHalf",
             "BM_SelectionPasteHalf:FullRepaint", 1.0},
        });
}
