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
};

} // namespace tervale::level
