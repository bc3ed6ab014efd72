#include "level/HeightMap.h"

#include <algorithm>

namespace tervale::level {

void HeightMap::ClampHeights()
{
    // Each cell is clamped on its own, so the order of the cells does not
    // matter; running in memory order lets the compiler vectorise the loop.
    for (std::int16_t& height : m_cells) {
        height = std::clamp(height, MinHeight, MaxHeight);
    }
}

} // namespace tervale::level
