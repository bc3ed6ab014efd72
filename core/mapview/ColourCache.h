#pragma once

#include <array>
#include <cstdint>

#include "level/HeightMap.h"
#include "mapview/Colour.h"

namespace tervale::mapview {

// The colour of a cell's key (v = height \ 3 held at 255; 0 is water): red
// and blue max(0, 48 − v), green v held in 32..255; 0 for water.
constexpr Colour ColourOfKey(int key)
{
    if (key <= 0) {
        return 0;
    }
    const auto redBlue = static_cast<std::uint32_t>(key < 48 ? 48 - key : 0);
    return Rgb(redBlue, static_cast<std::uint32_t>(key < 32 ? 32 : key), redBlue);
}

// What was last painted into each cell of the map picture, indexed like the
// height map: a 16-bit key of its colour, v = height \ 3 held at 255 (0 for
// water), which names each terrain colour exactly; the shade of a water cell;
// and the (clamped) height each cell had at the last redraw. A redraw skips a
// row whose heights are all as they were, unless a cell of the row was
// invalidated since, and compares keys rather than colours in the others.
class ColourCache {
public:
    static constexpr std::int32_t Invalid = -1;
    static constexpr std::int32_t Water = 0;
    // Never the key of a colour, so an invalidated cell is always repainted.
    static constexpr std::int16_t NoKey = -1;

    ColourCache() { InvalidateAll(); }

    // The colour last painted into a cell: 0 for water, Invalid for a cell
    // that must be repainted at the next redraw whatever its colour.
    std::int32_t At(int x, int y) const
    {
        const std::int16_t key = m_keys[level::HeightMap::Index(x, y)];
        return key == NoKey ? Invalid : static_cast<std::int32_t>(ColourOfKey(key));
    }

    void Invalidate(int x, int y)
    {
        m_keys[level::HeightMap::Index(x, y)] = NoKey;
        m_rowInvalid[static_cast<std::size_t>(y - 1)] = true;
    }
    void InvalidateAll()
    {
        m_keys.fill(NoKey);
        m_rowInvalid.fill(true);
    }

    // For the renderer, which keeps the tables in step.
    std::int16_t* Keys() { return m_keys.data(); }
    std::int16_t* Heights() { return m_heights.data(); }
    // The blue level of each cell painted as water, drawn when it turned to water.
    std::uint8_t* Shades() { return m_shades.data(); }
    const std::int16_t* Keys() const { return m_keys.data(); }
    const std::uint8_t* Shades() const { return m_shades.data(); }
    // Row y − 1 holds an invalidated cell; the renderer clears the mark.
    bool& RowInvalid(int row) { return m_rowInvalid[static_cast<std::size_t>(row)]; }

private:
    std::array<std::int16_t, level::HeightMap::CellCount> m_keys{};
    std::array<std::int16_t, level::HeightMap::CellCount> m_heights{};
    std::array<std::uint8_t, level::HeightMap::CellCount> m_shades{};
    std::array<bool, level::HeightMap::Size> m_rowInvalid{};
};

} // namespace tervale::mapview
