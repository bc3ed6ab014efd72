#pragma once

#include "level/Level.h"
#include "mapview/Colour.h"
#include "mapview/DrawingSurface.h"
#include "mapview/MapState.h"
#include "mapview/MarkerPainter.h"
#include "shell/Host.h"
#include "shell/RandomSource.h"

namespace tervale::mapview {

// The colour of a land cell of height h (v = h \ 3 at least 1): red and blue
// max(0, 48 − v), green v held in 32..255.
Colour LandColour(int height);

// Brings the map picture up to date: clamps the heights, repaints the cells
// whose colour changed since they were last painted (water in a random shade of
// blue 100..109 when a cell turns to water), paints the object markers in unit
// mode, presents the picture and lets pending events run once.
void RedrawMap(level::Level& level, MapState& state, shell::RandomSource& random, DrawingSurface& surface,
               shell::Host& host);

} // namespace tervale::mapview
