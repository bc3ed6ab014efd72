// The undo history's costs, each against BM_FullRepaint of the same run (the
// whole map picture painted anew): recording a brush event's step should cost
// at most a tenth of it, undoing or redoing "Create the map!" with its redraw
// at most two.
#include <benchmark/benchmark.h>

#include <chrono>

#include "history/History.h"
#include "mapview/MapEditing.h"
#include "mapview/MapImage.h"
#include "mapview/MapRenderer.h"
#include "shell/ProgramState.h"
#include "terrain/RandomLevel.h"

namespace {

using namespace tervale;
using Clock = std::chrono::steady_clock;

// A host whose redraws paint the picture, as the editor's do.
class PaintingHost final : public shell::SilentHost {
public:
    PaintingHost(shell::ProgramState& state, mapview::MapImage& image) : m_state(state), m_image(image) {}
    void RedrawMap() override { mapview::RedrawMap(m_state.Level, m_state.Map, m_state.Random, m_image, *this); }

private:
    shell::ProgramState& m_state;
    mapview::MapImage& m_image;
};

double Seconds(Clock::time_point start)
{
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// The full repaint's level: land and water mixed, all 1000 slots in use.
void FillLevel(shell::ProgramState& state)
{
    for (int x = 1; x <= 128; ++x) {
        for (int y = 1; y <= 128; ++y) {
            state.Level.Map.Heights(x, y) = static_cast<std::int16_t>((x * 37 + y * 11) % 1100 - 40);
        }
    }
    for (int slot = 1; slot <= 1000; ++slot) {
        level::ObjectRecord& record = state.Level.Objects.Record(slot);
        record.UnitId1 = static_cast<std::uint8_t>(1 + slot % 25);
        record.UnitId2 = static_cast<std::uint8_t>(1 + slot % 6);
        record.Player = static_cast<std::uint8_t>(slot % 5 == 4 ? 255 : slot % 5);
        record.PosX = static_cast<std::uint8_t>(1 + slot * 7 % 255);
        record.PosY = static_cast<std::uint8_t>(1 + slot * 13 % 255);
    }
    state.Map.SelectedObject = 10;
    state.Map.HoverObject = 20;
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
