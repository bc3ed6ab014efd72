#include "mapview/MapPicture.h"

#include <memory>

#include "mapview/MapRenderer.h"

namespace tervale::mapview {

void DrawMapPicture(const level::Level& level, EditMode mode, shell::RandomSource& random, MapImage& image)
{
    // The renderer holds the heights in range as it draws, so it draws a copy.
    const auto copy = std::make_unique<level::Level>(level);
    const auto state = std::make_unique<MapState>();
    state->Mode = mode;
    shell::SilentHost host;
    RedrawMap(*copy, *state, random, image, host);
}

} // namespace tervale::mapview
