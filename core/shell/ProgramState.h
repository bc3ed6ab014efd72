#pragma once

#include <string>

#include "level/Level.h"
#include "mapview/MapState.h"
#include "shell/RandomSource.h"

namespace tervale::shell {

// Everything the editor keeps for the whole run. One object, owned by main;
// operations take the parts they need by reference.
struct ProgramState {
    level::Level Level;
    mapview::MapState Map;
    RandomSource Random;
    std::string GamePath;     // the game's install folder, ending in a separator once known
    std::string LevelsFolder; // GamePath + "levels" + separator
};

} // namespace tervale::shell
