#pragma once

#include <string>

#include "level/LevelFiles.h"

namespace tervale::level {

// Why a name cannot be a new level's name in a levels folder (empty, a path
// rather than a name, or taken by an existing .DAT or .HDR of any case), or an
// empty text when it can.
std::string NewLevelNameProblem(const std::string& levelsFolder, const std::string& name);

// A path or name typed with a level's extension (".DAT" or ".HDR", any case)
// means the level: the extension is dropped.
std::string WithoutLevelExtension(std::string path);

// Whether a .DAT or a .HDR already stands at a level path (without extension).
bool LevelExists(const std::string& levelPath);

// Makes a new level named name in the levels folder: a flat, empty level (every
// height 0, no objects, the level variables as a new header holds them) saved
// as a new pair, which becomes the current level. A refused name or a failed
// save leaves the level as it was and creates nothing; both are reported.
FileResult CreateLevel(const std::string& levelsFolder, const std::string& name, Level& level,
                       mapview::ColourCache& cache, shell::Host& host);

// Saves the level under another path (without extension) and makes that the
// current level. The bytes of the pair the editor does not own come from the
// current pair, which is copied there first (each file replaced whole), then
// saved over as Save does. Replacing an existing pair is the caller's question.
FileResult SaveLevelAs(const std::string& newPath, Level& level, shell::Host& host);

} // namespace tervale::level
