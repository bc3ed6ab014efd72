#pragma once

#include "level/ObjectTable.h"
#include "mapview/Colour.h"
#include "mapview/DrawingSurface.h"
#include "mapview/MapImage.h"
#include "mapview/MapState.h"

namespace tervale::mapview {

// The centre colour of the marker of the object in a slot: by owner (blue only
// for a low kind and class), white when selected (alone or with others), pale
// red when hovered.
Colour MarkerColour(const level::ObjectRecord& record, int slot, const MapState& state);
// Each component times 0.9, rounded halves to even.
Colour EdgeColour(Colour centre);

// Paints a 3 × 3 marker at (2 × PosX − 2, 2 × PosY − 2) for every shown object,
// slot 1 first: the centre, then the edge pixels left, above, right and below,
// then the corners (pink when hovered, white when selected, else black).
void PaintMarkers(const level::ObjectTable& objects, const MapState& state, DrawingSurface& surface);

// The same on the map picture. When nothing was painted on the picture since
// its last markers and their inputs are unchanged, painting them again would
// not change a pixel, so it is skipped.
void PaintMarkers(const level::ObjectTable& objects, const MapState& state, MapImage& image, bool terrainPainted);

} // namespace tervale::mapview
