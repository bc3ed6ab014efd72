// Sorting a catalogue of 32,768 entries whose names come in descending order
// against the same names already ascending.
#include <benchmark/benchmark.h>

#include <cstdio>

#include "level/ObjectCatalogue.h"

namespace {

using namespace tervale;

constexpr int CatalogueSize = 32768;

// Five padded digits make text order the same as number order: descending names run from "Kind
// 32767" down to "Kind 00000". The second argument wraps at 256 and does not affect the names.
level::ObjectCatalogue MakeCatalogue(bool descending)
{
    level::ObjectCatalogue catalogue;
    for (int i = 0; i < CatalogueSize; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "Kind %05d", descending ? CatalogueSize - 1 - i : i);
        catalogue.AddCatalogueEntry(name, static_cast<std::uint8_t>(i), 0, 0);
    }
    return catalogue;
}

void SortCopies(benchmark::State& run, bool descending)
{
    const level::ObjectCatalogue original = MakeCatalogue(descending);
    for (auto _ : run) {
        run.PauseTiming();
        // Sorting works in place, so each pass needs a fresh copy; without it, later passes would
        // sort an already sorted catalogue. The copy is made while the clock is stopped.
        level::ObjectCatalogue catalogue = original;
        run.ResumeTiming();
        catalogue.SortCatalogue();
        // Keeps the compiler from dropping a sort whose result is not used.
        benchmark::DoNotOptimize(catalogue.Entries().data());
    }
}

void BM_CatalogueSortAscending(benchmark::State& run)
{
    SortCopies(run, false);
}
BENCHMARK(BM_CatalogueSortAscending)->Unit(benchmark::kMillisecond);

void BM_CatalogueSortDescending(benchmark::State& run)
{
    SortCopies(run, true);
}
BENCHMARK(BM_CatalogueSortDescending)->Unit(benchmark::kMillisecond);

} // namespace
