#pragma once

#include <array>
#include <cstdint>

#include "level/HeightMap.h"

namespace tervale::mapview {

// The colour last painted into each cell of the map picture, indexed like the
// height map: 0 for a cell painted as water, −1 for a cell that must be
// repainted at the next redraw whatever its colour.
class ColourCache {
public:
    static constexpr std::int32_t Invalid = -1;
    static constexpr std::int32_t Water = 0;

    std::int32_t& At(int x, int y) { return m_cells[level::HeightMap::Index(x, y)]; }
    std::int32_t At(int x, int y) const { return m_cells[level::HeightMap::Index(x, y)]; }

    void Invalidate(int x, int y) { At(x, y) = Invalid; }
    void InvalidateAll() { m_cells.fill(Invalid); }

    std::int32_t* Data() { return m_cells.data(); }

private:
    std::array<std::int32_t, level::HeightMap::CellCount> m_cells = MakeInvalid();

    static constexpr std::array<std::int32_t, level::HeightMap::CellCount> MakeInvalid()
    {
        std::array<std::int32_t, level::HeightMap::CellCount> cells{};
        cells.fill(Invalid);
        return cells;
    }
};

} // namespace tervale::mapview
