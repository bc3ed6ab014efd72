// Map redraw against the cost of writing the picture's bytes once.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "BenchLevel.h"
#include "mapview/MapEditing.h"
#include "mapview/MapImage.h"
#include "mapview/MapRenderer.h"
#include "sculpt/Sculpt.h"
#include "shell/ProgramState.h"

namespace {

using namespace tervale;
using bench::FillLevel;
using bench::PaintingHost;

// The floor: writing every byte of the 512 × 512 picture of 32-bit pixels
// once, with memset.
void BM_FillFloor(benchmark::State& run)
{
    std::vector<std::uint32_t> picture(mapview::MapImage::PixelCount);
    int shade = 0;
    for (auto _ : run) {
        std::memset(picture.data(), shade++ & 0xFF, picture.size() * sizeof(std::uint32_t));
        benchmark::DoNotOptimize(picture.data());
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_FillFloor);

void BM_FullRepaint(benchmark::State& run)
{
    bench::FullRepaint repaint;
    for (auto _ : run) {
        repaint.Draw();
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_FullRepaint);

void RunUnchanged(benchmark::State& run, mapview::EditMode mode)
{
    shell::ProgramState state;
    FillLevel(state);
    state.Map.Mode = mode;
    mapview::MapImage image;
    shell::SilentHost host;
    mapview::RedrawMap(state.Level, state.Map, state.Random, image, host);
    for (auto _ : run) {
        mapview::RedrawMap(state.Level, state.Map, state.Random, image, host);
        benchmark::ClobberMemory();
    }
}

void BM_UnchangedRedraw(benchmark::State& run)
{
    RunUnchanged(run, mapview::EditMode::Unit);
}
BENCHMARK(BM_UnchangedRedraw);

void BM_UnchangedRedrawLandscape(benchmark::State& run)
{
    RunUnchanged(run, mapview::EditMode::Landscape);
}
BENCHMARK(BM_UnchangedRedrawLandscape);

// One brush event in landscape mode with the 8x8 brush, plus the redraw it
// ends with; strokes alternate raising and lowering along a diagonal so every
// one changes colours.
void RunStrokes(benchmark::State& run, sculpt::BrushShape shape, int size)
{
    shell::ProgramState state;
    FillLevel(state);
    state.Level.Map.Fill(500);
    state.Map.Mode = mapview::EditMode::Landscape;
    state.Map.BrushSize = size;
    state.Map.Sculpt.Shape = shape;
    mapview::MapImage image;
    PaintingHost host(state, image);
    host.RedrawMap();
    int step = 0;
    for (auto _ : run) {
        const int pixel = 20 + (step / 2 * 36) % 470;
        mapview::EditTerrainAt(state, host, pixel, pixel, step % 2 == 0 ? mapview::LeftButton : mapview::RightButton);
        ++step;
        benchmark::ClobberMemory();
    }
}

void BM_BrushStroke(benchmark::State& run)
{
    RunStrokes(run, sculpt::BrushShape::Square, 4);
}
BENCHMARK(BM_BrushStroke);

// The same with the soft round brush of the radius given, raising and
// lowering at full strength.
void BM_SoftBrushStroke(benchmark::State& run)
{
    RunStrokes(run, sculpt::BrushShape::Soft, static_cast<int>(run.range(0)));
}
BENCHMARK(BM_SoftBrushStroke)->Arg(8)->Arg(32);

// The soft brush's change to the heights alone, without the redraw: how a
// stroke's time divides between the brush and the picture.
void BM_SoftBrushHeightsOnly(benchmark::State& run)
{
    level::HeightMap map;
    map.Fill(500);
    const sculpt::BrushKernel kernel(sculpt::BrushShape::Soft, static_cast<int>(run.range(0)));
    sculpt::Dab raise;
    sculpt::Dab lower;
    lower.Tool = sculpt::SculptTool::Lower;
    int step = 0;
    for (auto _ : run) {
        const int cell = 6 + (step / 2 * 9) % 118;
        sculpt::ApplyDab(map, kernel, step % 2 == 0 ? raise : lower, cell, cell);
        ++step;
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_SoftBrushHeightsOnly)->Arg(8)->Arg(32);

} // namespace
