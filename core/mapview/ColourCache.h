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
// Beside each colour it keeps a 16-bit key of it, v = height \ 3 held at 255
// (0 for water), which names each terrain colour exactly, and the height the
// cell had at the last redraw. A redraw skips a row whose heights are all
// as they were, and compares keys rather than 32-bit colours in the others.
class ColourCache {
public:
    static constexpr std::int32_t Invalid = -1;
    static constexpr std::int32_t Water = 0;
    // Never the key of a colour, so an invalidated cell is always repainted.
    static constexpr std::int16_t NoKey = -1;
    // Out of 0..1024, so a row holding it is always looked at again.
    static constexpr std::int16_t NoHeight = std::numeric_limits<std::int16_t>::min();

    ColourCache() { InvalidateAll(); }

    std::int32_t At(int x, int y) const { return m_colours[level::HeightMap::Index(x, y)]; }

    void Invalidate(int x, int y)
    {
        m_colours[level::HeightMap::Index(x, y)] = Invalid;
        m_keys[level::HeightMap::Index(x, y)] = NoKey;
        m_heights[level::HeightMap::Index(x, y)] = NoHeight;
    }
    void InvalidateAll()
    {
        m_colours.fill(Invalid);
        m_keys.fill(NoKey);
        m_heights.fill(NoHeight);
    }

    // For the renderer, which keeps the two tables in step.
    std::int32_t* Colours() { return m_colours.data(); }
    std::int16_t* Keys() { return m_keys.data(); }
    std::int16_t* Heights() { return m_heights.data(); }

private:
    std::array<std::int32_t, level::HeightMap::CellCount> m_colours{};
    std::array<std::int16_t, level::HeightMap::CellCount> m_keys{};
    std::array<std::int16_t, level::HeightMap::CellCount> m_heights{};
};

} // namespace tervale::mapview
