#pragma once

#include <array>
#include <cstdint>

#include "level/HeightMap.h"
#include "mapview/Colour.h"
#include "mapview/ColourCache.h"
#include "shell/RandomSource.h"

namespace tervale::mapview {

// The terrain cells a redraw must paint. Tables are indexed like the height
// map; the colour of a cell to paint is that of its key in the colour cache, and
// for a cell turned to water its shade there.
struct TerrainPaint {
    static constexpr std::uint8_t Dirty = 1;
    static constexpr std::uint8_t Water = 2;
    // A row with more cells to paint than this is coloured and painted
    // eight cells at a time; fewer are done one by one.
    static constexpr int FewCells = 8;

    std::array<std::uint8_t, level::HeightMap::CellCount> flags; // Dirty, and Water for a cell turned to water
    std::array<std::uint8_t, level::HeightMap::Size> rows;       // rows (y − 1) holding a cell to paint, in order
    std::array<std::uint8_t, level::HeightMap::Size> rowCells;   // how many cells of each of those rows
    std::array<std::uint8_t, level::HeightMap::Size> rowWater;   // how many of them turned to water
    std::array<std::uint8_t, level::HeightMap::Size> rowFirst;   // the first and last column (0-based) to paint
    std::array<std::uint8_t, level::HeightMap::Size> rowLast;
    int rowCount = 0;
};

// Clamps every height into 0..1024 and finds the cells whose colour differs
// from the one last painted (a land colour, or water); the cache is brought up
// to date for them. A cell that turns to water gets a shade of blue 100..109
// drawn from the random source, one draw per such cell with x as the outer
// loop and y as the inner one; a cell that stays water keeps its shade and
// draws nothing.
void FindTerrainPaint(level::HeightMap& map, ColourCache& cache, shell::RandomSource& random, TerrainPaint& paint);

} // namespace tervale::mapview
