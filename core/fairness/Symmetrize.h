#pragma once

#include <string>

#include "fairness/Symmetry.h"
#include "level/Level.h"

namespace tervale::fairness {

// What making a level symmetric came to.
struct SymmetrizeResult {
    bool Done = false;
    int ObjectsKept = 0;    // objects of the source region
    int ObjectsRemoved = 0; // objects elsewhere, replaced by the images
    int SlotsNeeded = 0;    // the kept objects and all their images
    std::string Message;    // for the status bar, or why nothing changed
};

// What to do when the images of the source region's objects do not fit into
// the object table.
enum class ObjectOverflow {
    Refuse,     // change nothing and say how many slots are needed
    DropNature, // drop nature objects of the source region, the last slots first, until they fit
};

// Makes the level symmetric in place. Every height outside the source region
// becomes the height of the source cell it is an image of. Objects are kept
// when they belong to the source region and removed otherwise (cleared as
// "Delete all objects" clears a slot, Field7 kept); then every kept object, in
// slot order, gets its images in the lowest free slots, turn by turn, with its
// kind, direction, fine positions, Field7 and ExtraData, and its owner turned
// with it. Kept objects stay in their slots. When even the allowed drops leave
// more than 1000 slots needed, nothing changes. Without symmetry nothing changes.
SymmetrizeResult Symmetrize(level::Level& level, SymmetryMode mode, ObjectOverflow overflow = ObjectOverflow::Refuse);

// Whether the level is exactly symmetric: every height equals the heights of
// its images, and the used slots, as a set, are their own images.
bool IsSymmetric(const level::Level& level, SymmetryMode mode);

} // namespace tervale::fairness
