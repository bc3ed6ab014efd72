#pragma once

#include <cstdint>

#include "level/HeightMap.h"
#include "sculpt/BrushKernel.h"

namespace tervale::sculpt {

// One application of a brush at one point of a stroke.
struct Dab {
    SculptTool Tool = SculptTool::Raise;
    int Strength = MaxStrength; // percent, 1..100
    int TargetHeight = 0;       // what Flatten moves towards
    std::uint32_t NoiseSeed = 1;
};

// Applies a dab of the kernel's brush centred on the cell (cx, cy), 1..128.
// The brush wraps across the map's edges as the square brush always has.
// Every cell's change is its weight times the strength:
// - Raise and Lower add and take the kernel's raise amount (for the square at
//   full strength exactly the layered amounts);
// - Flatten moves each height towards the target, all the way at full weight;
// - Smooth moves it towards the smoothing filter's weighted mean of it and its
//   neighbours, taken from the heights before the dab;
// - Noise adds the seeded value noise of the cell, up to the peak amount.
// Each height is brought into 0..1024 before it changes (the smoothing reads
// its neighbours so too); changes are rounded half away from zero, flattening's
// away from zero so that it always arrives. The changed heights are not held in
// range: the redraw brings them back, as it always has after the square brush.
void ApplyDab(level::HeightMap& map, const BrushKernel& kernel, const Dab& dab, int cx, int cy);

} // namespace tervale::sculpt
