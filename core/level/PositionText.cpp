#include "level/PositionText.h"

namespace tervale::level {

std::string PositionText(int position)
{
    return OffsetText(position + 2);
}

std::string OffsetText(int offset)
{
    // The halves keep their sign: -1 is "-0.5", not "0.5".
    const int size = offset < 0 ? -offset : offset;
    const std::string text = (offset < 0 ? "-" : "") + std::to_string(size / 2);
    return size % 2 == 0 ? text : text + ".5";
}

} // namespace tervale::level
