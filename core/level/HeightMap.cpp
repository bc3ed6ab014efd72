#include "level/HeightMap.h"

#include <cstring>

#include "shell/VectorClones.h"

// The vector code never crosses this file: the note that a 32-byte vector
// value would be passed differently with AVX does not apply.
#pragma GCC diagnostic ignored "-Wpsabi"

namespace tervale::level {
namespace {

// Each cell is clamped on its own, so the cells are visited in memory order,
// which lets the compiler vectorise both loops.
using I16x16 = std::int16_t __attribute__((vector_size(32)));

TERVALE_VECTOR_CLONES bool AnyOutOfRange(const std::int16_t* cells, std::size_t count)
{
    I16x16 outside = {};
    for (std::size_t i = 0; i < count; i += 16) {
        I16x16 heights;
        std::memcpy(&heights, cells + i, sizeof heights);
        outside |= (heights < HeightMap::MinHeight) | (heights > HeightMap::MaxHeight);
    }
    std::uint64_t words[4];
    std::memcpy(words, &outside, sizeof words);
    return (words[0] | words[1] | words[2] | words[3]) != 0;
}

TERVALE_VECTOR_CLONES void Clamp(std::int16_t* cells, std::size_t count)
{
    for (std::size_t i = 0; i < count; ++i) {
        const std::int16_t height = cells[i];
        cells[i] = height < HeightMap::MinHeight   ? HeightMap::MinHeight
                   : height > HeightMap::MaxHeight ? HeightMap::MaxHeight
                                                   : height;
    }
}

} // namespace

void HeightMap::ClampHeights()
{
    // The heights are nearly always in range already; looking first saves
    // writing the whole map back.
    if (AnyOutOfRange(m_cells.data(), m_cells.size())) {
        Clamp(m_cells.data(), m_cells.size());
    }
}

} // namespace tervale::level
