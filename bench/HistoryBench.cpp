// The undo history's costs, each against BM_FullRepaint of the same run (the
// whole map picture painted anew): recording a brush event's step should cost
// at most a tenth of it, undoing or redoing "Create the map!" with its redraw
// at most two.
#include <benchmark/benchmark.h>

#include <chrono>

#include "BenchLevel.h"
#include "history/History.h"
#include "mapview/MapEditing.h"
#include "mapview/MapImage.h"
#include "mapview/MapRenderer.h"
#include "shell/ProgramState.h"
#include "terrain/RandomLevel.h"

namespace {

using namespace tervale;
using bench::FillLevel;
using bench::PaintingHost;
using Clock = std::chrono::steady_clock;

double Seconds(Clock::time_point start)
{
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// One brush event of the 8x8 brush between Begin and End, as the brush
// records it (heights only), on the full repaint's level flattened; only
// Begin and End are timed. Strokes alternate raising and lowering along a
// diagonal, so each one changes heights.
void BM_HistoryRecordBrushEvent(benchmark::State& run)
{
    shell::ProgramState state;
    FillLevel(state);
    state.Level.Map.Fill(500);
    state.Map.Mode = mapview::EditMode::Landscape;
    state.Map.BrushSize = 4;
    mapview::MapImage image;
    PaintingHost host(state, image);
    host.RedrawMap();
    history::History history(state, host);
    int step = 0;
    for (auto _ : run) {
        const int pixel = 20 + (step / 2 * 36) % 470;
        auto start = Clock::now();
        history.Begin("Raise terrain", history::Parts::Heights);
        double seconds = Seconds(start);
        mapview::EditTerrainAt(state, host, pixel, pixel, step % 2 == 0 ? mapview::LeftButton : mapview::RightButton);
        start = Clock::now();
        const bool recorded = history.End();
        seconds += Seconds(start);
        run.SetIterationTime(seconds);
        benchmark::DoNotOptimize(recorded);
        ++step;
    }
}
BENCHMARK(BM_HistoryRecordBrushEvent)->UseManualTime();

// Undo (redo = false) or redo of "Create the map!" from the default inputs
// over the full repaint's level (or over a new level, all water), in unit
// mode, the redraw included; the opposite move between two timed ones is not
// timed.
void RunCreateMap(benchmark::State& run, bool redo, bool overWater = false)
{
    shell::ProgramState state;
    if (!overWater) {
        FillLevel(state);
    }
    mapview::MapImage image;
    PaintingHost host(state, image);
    host.RedrawMap();
    history::History history(state, host);
    history.Begin("Create the map!");
    terrain::RandomLevel(state, host).Run(terrain::RandomLevelInputs{}, 2026);
    history.End();
    if (redo) {
        history.Undo();
    }
    for (auto _ : run) {
        const auto start = Clock::now();
        const bool done = redo ? history.Redo() : history.Undo();
        run.SetIterationTime(Seconds(start));
        benchmark::DoNotOptimize(done);
        if (redo) {
            history.Undo();
        } else {
            history.Redo();
        }
    }
}

void BM_HistoryUndoCreateMap(benchmark::State& run)
{
    RunCreateMap(run, false);
}
BENCHMARK(BM_HistoryUndoCreateMap)->UseManualTime();

void BM_HistoryRedoCreateMap(benchmark::State& run)
{
    RunCreateMap(run, true);
}
BENCHMARK(BM_HistoryRedoCreateMap)->UseManualTime();

// Undoing back to a new level turns every cell to water, and each draws its
// shade: set against a full repaint of that level.
void BM_HistoryUndoCreateMapToWater(benchmark::State& run)
{
    RunCreateMap(run, false, true);
}
BENCHMARK(BM_HistoryUndoCreateMapToWater)->UseManualTime();

void BM_FullRepaintOfWater(benchmark::State& run)
{
    shell::ProgramState state;
    mapview::MapImage image;
    shell::SilentHost host;
    for (auto _ : run) {
        state.Map.Cache.InvalidateAll();
        mapview::RedrawMap(state.Level, state.Map, state.Random, image, host);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_FullRepaintOfWater);

} // namespace
