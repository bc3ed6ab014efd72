#pragma once

#include <array>
#include <cstdint>
#include <limits>

#include "level/HeightMap.h"

namespace tervale::mapview {

// The colour last painted into each cell of the map picture, indexed like the
// height map: 0 for a cell painted as water, −1 for a cell that must be
// repainted at the next redraw whatever its colour.
//
// Beside each colour it keeps the height the cell had when its colour was last
// worked out. A cell whose height has not changed since cannot have changed
// colour, so a redraw finds the few cells to look at by comparing heights.
class ColourCache {
public:
    static constexpr std::int32_t Invalid = -1;
    static constexpr std::int32_t Water = 0;
    // Never the height of a clamped cell, so an invalidated cell always counts as changed.
    static constexpr std::int16_t NoHeight = std::numeric_limits<std::int16_t>::min();

    ColourCache() { InvalidateAll(); }

    std::int32_t At(int x, int y) const { return m_colours[level::HeightMap::Index(x, y)]; }

    void Invalidate(int x, int y)
    {
        m_colours[level::HeightMap::Index(x, y)] = Invalid;
        m_heights[level::HeightMap::Index(x, y)] = NoHeight;
    }
    void InvalidateAll()
    {
        m_colours.fill(Invalid);
        m_heights.fill(NoHeight);
    }

    // For the renderer, which keeps the two tables in step.
    std::int32_t* Colours() { return m_colours.data(); }
    std::int16_t* Heights() { return m_heights.data(); }

private:
    std::array<std::int32_t, level::HeightMap::CellCount> m_colours{};
    std::array<std::int16_t, level::HeightMap::CellCount> m_heights{};
};

} // namespace tervale::mapview
