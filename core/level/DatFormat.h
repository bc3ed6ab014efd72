#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "level/HeightMap.h"
#include "level/ObjectTable.h"

// The level's .DAT file, little-endian throughout:
//   0       32768  heights, 16384 signed 16-bit values with x as the outer loop
//                  and y the inner one (the transpose of the memory order)
//   32768   49219  not interpreted, carried over
//   81987   55000  1000 object records of 55 bytes, slot 1 first
//   136987  55150  not interpreted, carried over
namespace tervale::level::dat {

inline constexpr std::size_t FileSize = 192137;
inline constexpr std::size_t HeightsOffset = 0;
inline constexpr std::size_t HeightsSize = HeightMap::CellCount * 2;
inline constexpr std::size_t ObjectsOffset = 81987;
inline constexpr std::size_t ObjectsSize = ObjectTable::SlotCount * ObjectRecord::FileSize;

// Offset of Heights(x, y) in the file.
constexpr std::size_t HeightOffset(int x, int y)
{
    return HeightsOffset + (static_cast<std::size_t>(x - 1) * HeightMap::Size + static_cast<std::size_t>(y - 1)) * 2;
}

// Heights from a file's bytes; heights the bytes do not reach are 0.
void ReadHeights(std::span<const std::uint8_t> file, HeightMap& map);
// Clears the table, then reads the records the bytes reach (a cut-off last
// record takes the bytes that are there).
void ReadObjects(std::span<const std::uint8_t> file, ObjectTable& objects);

void WriteHeights(const HeightMap& map, std::span<std::uint8_t, FileSize> file);
void WriteObjects(const ObjectTable& objects, std::span<std::uint8_t, FileSize> file);

} // namespace tervale::level::dat
