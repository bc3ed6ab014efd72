#pragma once

#include <array>
#include <cstdint>

#include "level/HeightMap.h"
#include "mapview/ColourCache.h"
#include "mapview/Colour.h"
#include "shell/RandomSource.h"

namespace tervale::mapview {

// The terrain cells a redraw must paint, with their colours. Tables are indexed
// like the height map.
struct TerrainPaint {
    static constexpr std::uint8_t Dirty = 1;
    static constexpr std::uint8_t DirtyWater = 2;

    std::array<Colour, level::HeightMap::CellCount> colour; // valid where flagged Dirty
    std::array<std::uint8_t, level::HeightMap::CellCount> flags;
    std::array<std::uint8_t, level::HeightMap::Size> rows; // rows (y − 1) that hold a cell to paint, in order
    int rowCount = 0;
    std::array<std::uint8_t, level::HeightMap::Size> rowCells; // cells to paint in each row
};

// Clamps every height into 0..1024 and finds the cells whose colour differs
// from the one last painted (a land colour, or water); the cache is brought up
// to date for them. A cell that turns to water gets a shade of blue 100..109
// drawn from the random source, one draw per such cell with x as the outer
// loop and y as the inner one; a cell that stays water keeps its shade and
// draws nothing.
void FindTerrainPaint(level::HeightMap& map, ColourCache& cache, shell::RandomSource& random, TerrainPaint& paint);

} // namespace tervale::mapview
