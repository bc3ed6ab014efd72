#pragma once

#include <string>

#include "level/HeightMap.h"
#include "level/LevelHeader.h"
#include "level/ObjectTable.h"

namespace tervale::level {

// The one level the editor holds: terrain, objects, the editable level
// variables and the path of the file pair it came from (without extension).
struct Level {
    HeightMap Map;
    ObjectTable Objects;
    LevelHeader Header;
    std::string CurrentLevelPath;
    // Opened for viewing: the user may not write the pair, so Save refuses
    // and Save As to another place is the way to keep changes.
    bool ReadOnly = false;
};

} // namespace tervale::level
