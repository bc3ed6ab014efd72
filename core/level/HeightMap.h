#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

namespace tervale::level {

// The terrain: 128 × 128 signed 16-bit heights. Heights(x, y) takes the map
// column x and the map row y, both 1..128; x varies fastest in memory.
class HeightMap {
public:
    static constexpr int Size = 128;
    static constexpr std::size_t CellCount = static_cast<std::size_t>(Size) * Size;
    static constexpr std::int16_t MinHeight = 0;
    static constexpr std::int16_t MaxHeight = 1024;

    std::int16_t& Heights(int x, int y) { return m_cells[Index(x, y)]; }
    std::int16_t Heights(int x, int y) const { return m_cells[Index(x, y)]; }

    static constexpr std::size_t Index(int x, int y)
    {
        return static_cast<std::size_t>(y - 1) * Size + static_cast<std::size_t>(x - 1);
    }

    std::span<std::int16_t, CellCount> Cells() { return m_cells; }
    std::span<const std::int16_t, CellCount> Cells() const { return m_cells; }

    void Fill(std::int16_t height) { m_cells.fill(height); }

    // Brings every height into 0..1024.
    void ClampHeights();

    bool operator==(const HeightMap&) const = default;

private:
    std::array<std::int16_t, CellCount> m_cells{};
};

} // namespace tervale::level
