#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "level/HeightMap.h"

namespace tervale::history {

// The heights one step changed, before and after, as runs of cells within
// rows. A run holds the old heights as they were and the new ones as
// differences from them, one byte each when every difference of the run fits
// in a signed byte (smoothing, relief, brush strokes) and two bytes otherwise.
// Unchanged rows cost nothing, and a row's unchanged stretches of eight cells
// or more split its runs, so a brush stroke keeps only the cells it touched.
// Everything lives in one block, so a step costs one allocation.
class HeightDelta {
public:
    // The differences between two height maps; empty when they are equal.
    static HeightDelta Between(const level::HeightMap& before, const level::HeightMap& after);

    bool Empty() const { return m_runCount == 0; }
    // Writes the old heights (before = true) or the new ones into the map,
    // cell by cell of the runs; other cells are left alone.
    void Apply(level::HeightMap& map, bool before) const;
    // Copies the cells of the runs from one map to another.
    void Copy(const level::HeightMap& from, level::HeightMap& to) const;
    // Cells the runs cover.
    std::size_t CellCount() const { return m_cells; }
    // Bytes held, allocation included.
    std::size_t Bytes() const { return m_size; }

private:
    struct Run {
        std::uint16_t start; // cell index of the first cell
        std::uint8_t count;  // cells, 1..128
        bool wide;           // differences of two bytes
    };
    // The block: the runs, the old heights, the two-byte differences, then the one-byte ones.
    std::size_t BeforeOffset() const { return m_runCount * sizeof(Run); }
    std::size_t WideOffset() const { return BeforeOffset() + m_cells * sizeof(std::int16_t); }
    std::size_t NarrowOffset() const { return WideOffset() + m_wideCells * sizeof(std::int16_t); }

    std::unique_ptr<std::uint8_t[]> m_data;
    std::size_t m_size = 0;
    std::size_t m_runCount = 0;
    std::size_t m_cells = 0;
    std::size_t m_wideCells = 0;
};

} // namespace tervale::history
