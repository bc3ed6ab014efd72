#pragma once

#include <optional>
#include <string>

#include "level/PairLock.h"
#include "mapview/MapImage.h"
#include "shell/ProgramState.h"

namespace tervale::cli {

// The program state and map picture of one command.
struct Session {
    shell::ProgramState state;
    mapview::MapImage image;
    std::optional<level::PairLock> saving; // the pair's lock, for a command that saves
};

// A command that reads a level, changes it and saves it holds the pair's lock
// exclusively from before the read to after the save, so that another
// process's save or restore never falls between the two: each command's result
// is whole, and two commands at once run one after the other. Fails the command
// when another process holds the lock too long.
void HoldForSaving(Session& session, const std::string& path);

// Whether the level's .DAT exists (names matched without regard to case).
bool LevelExists(const std::string& path);

// Loads a level without creating or changing any file; a redraw paints the
// picture when draw is set, as opening the level in the editor does. Fails the
// command when the level is missing or cannot be read.
void LoadLevelOrFail(Session& session, const std::string& path, bool draw, bool verbose = false);

// Saves the level back to its pair, or fails the command with the reason.
void SaveLevelOrFail(Session& session, const std::string& path);

} // namespace tervale::cli
