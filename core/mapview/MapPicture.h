#pragma once

#include "level/Level.h"
#include "mapview/MapImage.h"
#include "mapview/MapState.h"
#include "shell/RandomSource.h"

namespace tervale::mapview {

// Draws the level's map picture afresh, as a level just loaded is drawn: every
// cell painted, water shades drawn from random, and in unit mode the markers
// of all objects with none selected. The level itself is left as it is.
void DrawMapPicture(const level::Level& level, EditMode mode, shell::RandomSource& random, MapImage& image);

} // namespace tervale::mapview
