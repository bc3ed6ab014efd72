// The random level generator against the bare cost of its random draws and
// height writes, and one smoothing pass.
#include <benchmark/benchmark.h>

#include <cstdint>

#include "BenchLevel.h"
#include "mapview/MapImage.h"
#include "mapview/MapRenderer.h"
#include "shell/ProgramState.h"
#include "terrain/LandscapeFilters.h"
#include "terrain/RandomLevel.h"

namespace {

using namespace tervale;
using bench::PaintingHost;

// What one generator run did, for its floor.
std::uint64_t g_draws = 0;
std::uint64_t g_heightWrites = 0;

// One run with the default inputs and a fixed seed; counts its work.
void GenerateOnce(shell::ProgramState& state, PaintingHost& host)
{
    terrain::RandomLevel generator(state, host);
    const std::uint64_t drawsBefore = state.Random.DrawCount();
    generator.Run(terrain::RandomLevelInputs{}, 2024);
    g_draws = state.Random.DrawCount() - drawsBefore;
    g_heightWrites = generator.HeightWrites();
}

void BM_RandomLevel(benchmark::State& run)
{
    shell::ProgramState state;
    mapview::MapImage image;
    PaintingHost host(state, image);
    for (auto _ : run) {
        GenerateOnce(state, host);
        benchmark::ClobberMemory();
    }
    run.counters["draws"] = static_cast<double>(g_draws);
    run.counters["heightWrites"] = static_cast<double>(g_heightWrites);
}
BENCHMARK(BM_RandomLevel)->Unit(benchmark::kMillisecond);

// The floor: the same number of draws from the same random source and the
// same number of height writes, in one tight loop with no decisions.
void BM_RandomLevelFloor(benchmark::State& run)
{
    if (g_draws == 0) { // run on its own: count a generator run first
        shell::ProgramState state;
        mapview::MapImage image;
        PaintingHost host(state, image);
        GenerateOnce(state, host);
    }
    level::HeightMap map;
    shell::RandomSource random;
    std::int16_t* cells = map.Cells().data();
    constexpr std::uint64_t mask = level::HeightMap::CellCount - 1;
    for (auto _ : run) {
        std::uint64_t i = 0;
        int sum = 0;
        for (; i < g_draws && i < g_heightWrites; ++i) {
            cells[i & mask] = static_cast<std::int16_t>(random.NextInt(15));
        }
        for (; i < g_draws; ++i) {
            sum += random.NextInt(15);
        }
        for (; i < g_heightWrites; ++i) {
            cells[i & mask] = static_cast<std::int16_t>(i);
        }
        benchmark::DoNotOptimize(sum);
        benchmark::DoNotOptimize(cells);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_RandomLevelFloor)->Unit(benchmark::kMillisecond);

void BM_SmoothPass(benchmark::State& run)
{
    level::HeightMap map;
    for (int x = 1; x <= level::HeightMap::Size; ++x) {
        for (int y = 1; y <= level::HeightMap::Size; ++y) {
            map.Heights(x, y) = static_cast<std::int16_t>((x * 37 + y * 11) % 1025);
        }
    }
    for (auto _ : run) {
        terrain::SmoothPass(map);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_SmoothPass)->Unit(benchmark::kMicrosecond);

} // namespace
