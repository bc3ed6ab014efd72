// Operations on all 1000 objects selected together, each with its undo step
// and the redraw it ends with, against a full repaint: every one should cost
// at most one. The level is the full repaint's. Each benchmark also times a
// full repaint after every operation and reports its mean as the counter
// FullRepaint, so an operation and its floor are measured seconds apart, not
// minutes: on a machine whose speed drifts, the ratio of the two is steadier.
#include <benchmark/benchmark.h>

#include <chrono>
#include <functional>

#include "BenchLevel.h"
#include "editors/SelectionEditor.h"
#include "history/History.h"
#include "mapview/MapImage.h"

namespace {

using namespace tervale;
using Clock = std::chrono::steady_clock;

struct SelectionBench {
    SelectionBench()
    {
        bench::FillLevel(state);
        state.Catalogue.BuildDefaultCatalogue();
        state.Catalogue.SortCatalogue();
        host.RedrawMap();
        history.Clear();
    }

    shell::ProgramState state;
    mapview::MapImage image;
    bench::PaintingHost host{state, image};
    history::History history{state, host};
    editors::SelectionEditor editor{state, host, &history};
};

double Seconds(Clock::time_point start, Clock::time_point end)
{
    return std::chrono::duration<double>(end - start).count();
}

// Times operation alone; prepare (when set) runs untimed before each, and
// undo (when set) untimed after each. Then times the floor's full repaint.
void Run(benchmark::State& run, SelectionBench& bench, const std::function<void(int)>& operation, bool undo,
         const std::function<void()>& prepare = {})
{
    bench::FullRepaint floor;
    double floorSeconds = 0;
    int step = 0;
    for (auto _ : run) {
        if (prepare) {
            prepare();
        }
        const auto start = Clock::now();
        operation(step++);
        run.SetIterationTime(Seconds(start, Clock::now()));
        if (undo) {
            bench.history.Undo();
        }
        const auto floorStart = Clock::now();
        floor.Draw();
        floorSeconds += Seconds(floorStart, Clock::now());
    }
    run.counters["FullRepaint"] = benchmark::Counter(floorSeconds, benchmark::Counter::kAvgIterations);
}

// The arrow keys' move, by one position unit there and back (the level's
// objects reach both edges of the position scale).
void BM_SelectionMoveAll(benchmark::State& run)
{
    SelectionBench bench;
    bench.editor.SelectAll();
    Run(
        run, bench, [&](int step) { bench.editor.Move(step % 2 == 0 ? -1 : 1, step % 2 == 0 ? -1 : 1); }, false);
}
BENCHMARK(BM_SelectionMoveAll)->UseManualTime();

// The Delete key on all objects, selected by Ctrl+A before (an event and a
// redraw of its own, timed by BM_SelectionSelectAll).
void BM_SelectionDeleteAll(benchmark::State& run)
{
    SelectionBench bench;
    Run(
        run, bench, [&](int) { bench.editor.Delete(); }, true, [&] { bench.editor.SelectAll(); });
}
BENCHMARK(BM_SelectionDeleteAll)->UseManualTime();

void BM_SelectionSetOwnerAll(benchmark::State& run)
{
    SelectionBench bench;
    bench.editor.SelectAll();
    Run(
        run, bench, [&](int step) { bench.editor.SetOwner(step % 2 == 0 ? level::Player::Red : level::Player::Blue); },
        false);
}
BENCHMARK(BM_SelectionSetOwnerAll)->UseManualTime();

// Selecting all and selecting none in turn: every marker changes its highlight.
void BM_SelectionSelectAll(benchmark::State& run)
{
    SelectionBench bench;
    Run(
        run, bench,
        [&](int step) {
            if (step % 2 == 0) {
                bench.editor.SelectAll();
            } else {
                bench.editor.ClearSelection();
            }
        },
        false);
}
BENCHMARK(BM_SelectionSelectAll)->UseManualTime();

// Half the objects copied and pasted into the other half's slots, emptied first.
void BM_SelectionPasteHalf(benchmark::State& run)
{
    SelectionBench bench;
    bench.editor.SelectBox({1, 1, 128, 64}, editors::SelectMode::Replace);
    bench.editor.Copy();
    bench.editor.SelectBox({1, 65, 128, 128}, editors::SelectMode::Replace);
    bench.editor.Delete();
    bench.history.Clear();
    Run(
        run, bench, [&](int) { bench.editor.Paste(0, 1); }, true);
}
BENCHMARK(BM_SelectionPasteHalf)->UseManualTime();

} // namespace
