#pragma once

#include <string>

namespace tervale::level {

// Positions are shown to users in cells, the unit of the map and of every box
// of cells they type. An object's PosX and PosY count half cells (0..255) and
// the object stands in cell Pos \ 2 + 1; so position p is shown as p / 2 + 1,
// written with ".5" when p is odd (the object stands between two cells): 0 is
// "1", 23 is "12.5" and 255 is "128.5".
std::string PositionText(int position);

// A change of position in position units, shown in cells the same way: 2 is
// "1", -3 is "-1.5", 1 is "0.5".
std::string OffsetText(int offset);

} // namespace tervale::level
