#pragma once

#include <string>

#include "level/HeightMap.h"
#include "level/Level.h"
#include "level/ObjectTable.h"
#include "shell/Host.h"
#include "shell/ProgramState.h"
#include "shell/RandomSource.h"

namespace tervale::terrain {

// Folds a grid coordinate back into 1..128 by one step of 128 each way: above
// 128 loses 128, then below 1 gains 128. Callers pass values within one grid
// width of the map, so 257 gives 129 and −130 gives −2. The terrain is closed
// at its edges this way for the brush, the smoothing and the growth of land.
constexpr void WrapCoord(int& v)
{
    if (v > level::HeightMap::Size) {
        v -= level::HeightMap::Size;
    }
    if (v < 1) {
        v += level::HeightMap::Size;
    }
}

// WrapCoord as a value, for coordinates computed on the spot.
constexpr int WrappedCoord(int v)
{
    WrapCoord(v);
    return v;
}

// One smoothing pass over the whole map, in place: x outer, y inner, so cells
// already visited enter the sum with their new heights. Each cell becomes
// (11·h(x, y) + 2·h(x−1, y−1) + 2·h(x+1, y) + h(x, y−1) + h(x−1, y+1)
//  + h(x, y+1) + h(x+1, y+1)) \ 19, neighbours wrapped across the edges.
void SmoothPass(level::HeightMap& map);

// Raises or lowers every land cell (height above 0) by Int(r × 41) − 20 and
// keeps it in 0..1024; x outer, y inner, one draw per land cell, none for water.
void MakeMoreRelief(level::HeightMap& map, shell::RandomSource& random);

// Moves every neutral object (both kinds set, owner 4..255) to a random
// position, PosX drawn first, until it stands on a cell whose height is not 0.
// Each landing in water first turns it into a tree (kinds 1..6 of class 5) or
// a wild man (kind 1 of class 1), from one more draw. Player objects and empty
// slots stay as they are. An object that finds no land within a fixed number
// of tries is left as it was, and on a level without any land nothing is drawn
// or moved, so the spread always ends.
void NatureSpread(level::Level& level, shell::RandomSource& random);

// Empties every slot: kinds, owner, positions, fine positions and direction 0,
// ExtraData all NUL. Field7 keeps what it holds.
void DeleteAllObjects(level::ObjectTable& objects);

// The five whole-level commands of the Actions menu. None asks anything; each
// ends with a redraw and returns what it did, for the editor's status bar (the
// random level generator runs some of them as steps and shows its own texts).
// "Redraw" is the host's map redraw, which draws the water shades of cells
// turned to water from the same random source.

// Sets every height to 0 and leaves the objects, then repaints the whole map.
std::string mnuClear_Click(shell::ProgramState& state, shell::Host& host);
// One smoothing pass, then a redraw.
std::string mnuSmoothLS_Click(shell::ProgramState& state, shell::Host& host);
// Relief from the program's random source, then a redraw.
std::string mnuMakeMoreRelief_Click(shell::ProgramState& state, shell::Host& host);
// The nature spread from the program's random source, then a redraw.
std::string mnuSpread_Click(shell::ProgramState& state, shell::Host& host);
// Empties the object table and drops the selection and the hovered slot (an
// emptied slot left selected would take the next move, or the object editor's
// stale fields on its next save), then marks every map cell for repainting and
// redraws.
std::string mnuDeleteAllObjects_Click(shell::ProgramState& state, shell::Host& host);

} // namespace tervale::terrain
