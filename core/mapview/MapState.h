#pragma once

#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

#include "mapview/ColourCache.h"
#include "mapview/SlotSet.h"
#include "sculpt/BrushKernel.h"
#include "sculpt/BrushSettings.h"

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
    // The brush's radius in cells, 1..32; the size menu's four sizes are 1..4.
    int BrushSize = 4;
    sculpt::BrushSettings Sculpt;
    sculpt::KernelCache Kernels;
    // The height under the pointer where the stroke being drawn began.
    std::optional<int> StrokeHeight;
    EditMode Mode = EditMode::Unit;
    // Where markers stood (PosX, PosY) before their objects moved or went
    // many at a time: the next redraw paints the ground back over them, far
    // cheaper than repainting their cells when hundreds change at once.
    std::vector<std::pair<std::uint8_t, std::uint8_t>> VacatedMarkers;
};

} // namespace tervale::mapview
