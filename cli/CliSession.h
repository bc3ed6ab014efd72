#pragma once

#include <string>

#include "mapview/MapImage.h"
#include "shell/ProgramState.h"

namespace tervale::cli {

// The program state and map picture of one command.
struct Session {
    shell::ProgramState state;
    mapview::MapImage image;
};

// Whether the level's .DAT exists (names matched without regard to case).
bool LevelExists(const std::string& path);

// Loads a level without creating or changing any file; a redraw paints the
// picture when draw is set, as opening the level in the editor does. Fails the
// command when the level is missing or cannot be read.
void LoadLevelOrFail(Session& session, const std::string& path, bool draw, bool verbose = false);

// Saves the level back to its pair, or fails the command with the reason.
void SaveLevelOrFail(Session& session, const std::string& path);

} // namespace tervale::cli
