// One frame of the shaded 3D view against the cost of touching every pixel of
// its picture and depth buffer once. The renderer draws its bands on all
// cores at once, so both are timed by the clock on the wall, not by the
// calling thread's processor time.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "preview/ShadedRenderer.h"
#include "shell/ProgramState.h"
#include "terrain/RandomLevel.h"

namespace {

using namespace tervale;

constexpr int FrameWidth = 800;
constexpr int FrameHeight = 600;

// The generator's level with the default inputs and a fixed seed: islands,
// water, forests, wild men and shamans.
class GeneratedLevel {
public:
    GeneratedLevel()
    {
        shell::SilentHost host;
        terrain::RandomLevel generator(state, host);
        generator.Run(terrain::RandomLevelInputs{}, 2024);
    }
    shell::ProgramState state;
};

// The floor: filling the 800 × 600 picture of 32-bit pixels and its float
// depth buffer once each.
void BM_ShadedFrameFloor(benchmark::State& run)
{
    std::vector<std::uint32_t> pixels(static_cast<std::size_t>(FrameWidth) * FrameHeight);
    std::vector<float> depth(pixels.size());
    std::uint32_t colour = 0;
    for (auto _ : run) {
        std::fill(pixels.begin(), pixels.end(), colour++);
        std::fill(depth.begin(), depth.end(), 0.0F);
        benchmark::DoNotOptimize(pixels.data());
        benchmark::DoNotOptimize(depth.data());
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_ShadedFrameFloor)->Unit(benchmark::kMicrosecond)->UseRealTime();

// Frames from the default camera while the view turns a little each time,
// as it does under the mouse.
void RunFrames(benchmark::State& run, preview::ShadedRenderer& renderer)
{
    const GeneratedLevel level;
    preview::ShadedPicture picture(FrameWidth, FrameHeight);
    preview::ShadedOptions options;
    for (auto _ : run) {
        renderer.Render(level.state.Level, level.state.Map, options, picture);
        options.Camera.Turn(0.5F, 0.0F);
        benchmark::DoNotOptimize(picture.Pixels());
        benchmark::ClobberMemory();
    }
}

// One frame, drawn on all cores.
void BM_ShadedFrame(benchmark::State& run)
{
    preview::ShadedRenderer renderer;
    RunFrames(run, renderer);
}
BENCHMARK(BM_ShadedFrame)->Unit(benchmark::kMicrosecond)->UseRealTime();

// The same on one thread, to show what the bands gain.
void BM_ShadedFrameOneBand(benchmark::State& run)
{
    preview::ShadedRenderer renderer(1);
    RunFrames(run, renderer);
}
BENCHMARK(BM_ShadedFrameOneBand)->Unit(benchmark::kMicrosecond)->UseRealTime();

} // namespace
