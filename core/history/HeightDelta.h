#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "level/HeightMap.h"

namespace tervale::history {

// The heights one step changed, before and after, as runs of cells within
// rows. A run holds the old heights as they were and the new ones as
// differences from them, one byte each when every difference of the run fits
// in a signed byte (smoothing, relief, brush strokes) and two bytes otherwise.
// Unchanged rows cost nothing, and a row's unchanged stretches of eight cells
// or more split its runs, so a brush stroke keeps only the cells it touched.
class HeightDelta {
public:
    // The differences between two height maps; empty when they are equal.
    static HeightDelta Between(const level::HeightMap& before, const level::HeightMap& after);

    bool Empty() const { return m_runs.empty(); }
    // Writes the old heights (before = true) or the new ones into the map,
    // cell by cell of the runs; other cells are left alone.
    void Apply(level::HeightMap& map, bool before) const;
    // Calls visit(x, y) for every cell of every run (1-based, as the map counts).
    template <typename Visit>
    void ForEachCell(Visit visit) const
    {
        for (const Run& run : m_runs) {
            const int y = run.start / level::HeightMap::Size + 1;
            const int x = run.start % level::HeightMap::Size + 1;
            for (int i = 0; i < run.count; ++i) {
                visit(x + i, y);
            }
        }
    }
    // Cells the runs cover.
    std::size_t CellCount() const { return m_before.size(); }
    // Bytes held, allocation included.
    std::size_t Bytes() const;

private:
    struct Run {
        std::uint16_t start; // cell index of the first cell
        std::uint8_t count;  // cells, 1..128
        bool wide;           // differences of two bytes
    };
    void AddRun(const std::int16_t* before, const std::int16_t* after, int start, int count);

    std::vector<Run> m_runs;
    std::vector<std::int16_t> m_before;
    std::vector<std::int8_t> m_narrow;
    std::vector<std::int16_t> m_wide;
};

} // namespace tervale::history
