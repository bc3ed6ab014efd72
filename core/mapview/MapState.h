#pragma once

#include "mapview/ColourCache.h"
#include "mapview/SlotSet.h"

namespace tervale::mapview {

enum class EditMode { Unit, Landscape };

// The program-wide state of the map view.
struct MapState {
    ColourCache Cache;
    int SelectedObject = 0; // slot 1..1000, 0 for none
    int HoverObject = 0;    // slot under the pointer in unit mode, 0 for none
    // The objects selected together (box, Ctrl+click, by kind or owner), drawn
    // highlighted like SelectedObject; empty when working on one object.
    SlotSet SelectedObjects;
    int BrushSize = 4; // 1..4
    EditMode Mode = EditMode::Unit;
};

} // namespace tervale::mapview
