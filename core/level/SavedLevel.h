#pragma once

#include "level/Level.h"

namespace tervale::level {

// The level's content as it was last loaded or saved: the heights, the object
// table and the level variables. The editor compares the level it holds with
// it to tell whether there are changes the files do not hold yet, whatever
// command made them; a change undone by hand counts as none.
class SavedLevel {
public:
    // Takes the level's content as what its files now hold.
    void Remember(const Level& level);
    // Whether the level holds anything its files do not.
    bool Differs(const Level& level) const;

private:
    HeightMap m_map;
    ObjectTable m_objects;
    LevelHeader m_header;
};

} // namespace tervale::level
