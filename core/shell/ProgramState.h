#pragma once

#include <string>

#include "level/Level.h"
#include "level/ObjectCatalogue.h"
#include "level/SavedLevel.h"
#include "mapview/MapState.h"
#include "pack/FileEngine.h"
#include "shell/RandomSource.h"

namespace tervale::shell {

// Everything the editor keeps for the whole run. One object, owned by main;
// operations take the parts they need by reference.
struct ProgramState {
    level::Level Level;
    level::SavedLevel Saved;          // the level as its files hold it, to tell unsaved changes
    level::ObjectCatalogue Catalogue; // named object kinds, built or read once at start-up
    mapview::MapState Map;
    RandomSource Random;
    pack::FileEngine Packs;   // the resource pack module; a rebuild's larger directory size lasts the run
    std::string GamePath;     // the game's install folder, ending in a separator once known
    std::string LevelsFolder; // GamePath + "levels" + separator
};

} // namespace tervale::shell
