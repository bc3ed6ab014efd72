#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "fairness/Symmetry.h"
#include "level/Level.h"
#include "level/ObjectTable.h"
#include "shell/Host.h"
#include "shell/RandomSource.h"

namespace tervale::terrain {

// One island or low-land of a random level: its seed cell and the number of
// entries its cell list had when it was finished.
struct Landmass {
    double CentreX = 0;
    double CentreY = 0;
    std::int32_t Size = 0;

    bool operator==(const Landmass&) const = default;
};

// Shown when a ticked player finds no landmass left for a shaman.
inline const std::string NoLandForShamanMessage =
    "You need to set number of lands/islands higher to place more shamen!";

// Writes an object into the lowest free slot: PosX, PosY, UnitId1, UnitId2 and
// Player only, the slot's other fields as they were. With no free slot nothing
// is written.
void AddObject(level::ObjectTable& objects, std::uint8_t posX, std::uint8_t posY, std::uint8_t unitId1,
               std::uint8_t unitId2, std::uint8_t player);

// Objects are placed in groups: a start on a random land cell of columns and
// rows 1..127, then 2..9 members, each found by a walk of −2..+2 cells each way
// from the previous one until it stands on land (height 1 or more), at position
// (2x, 2y). A group without a start or a member without land within a fixed
// number of tries is skipped, so a level with too little land never hangs.
// With a symmetric mode a start is drawn again until its object lies in the
// source region too.

// Tree groups, "Phase 5: Planting Forests... (i/count)"; each member draws its
// kind 1..6 after its cell is found.
void PlantForests(level::Level& level, shell::RandomSource& random, shell::Host& host, int forestCount,
                  const fairness::Symmetry& symmetry = fairness::Symmetry());

// Wild-man groups, "Phase 6: Placing Wildmen... (i/count)".
void PlaceWildMen(level::Level& level, shell::RandomSource& random, shell::Host& host, int groupCount,
                  const fairness::Symmetry& symmetry = fairness::Symmetry());

// For each ticked player in the order blue, red, yellow, green, a shaman at
// the centre of the best-scoring landmass and six wild men one cell to its
// left and right, the cells straight above and below it left free; status
// "Phase 7: Placing Shamans... (i/4)" for every player. Blue's turn scores each
// landmass by its size; every turn lowers a score to size × distance / 100
// from a placed shaman (1000 for a player without one) when that is lower. The
// chosen landmass leaves the list, but the scores stay at their positions.
// When nothing scores at least 1 the message is shown once and the phase ends.
// With a symmetric mode the turn of the first player placed, not Blue's, scores
// by size, so the pair of Yellow and Green alone is placed too.
// Positions beyond 0..255 (centres in column or row 127 or 128) are held at
// the edge. With a symmetric mode a shaman and its escort are moved inwards,
// a cell at a time, until all of them lie in the source region.
void PlaceShamans(level::ObjectTable& objects, shell::Host& host, std::vector<Landmass>& landmasses,
                  const std::array<bool, 4>& players, const fairness::Symmetry& symmetry = fairness::Symmetry());

} // namespace tervale::terrain
