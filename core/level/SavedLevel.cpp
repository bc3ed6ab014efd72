#include "level/SavedLevel.h"

namespace tervale::level {

void SavedLevel::Remember(const Level& level)
{
    m_map = level.Map;
    m_objects = level.Objects;
    m_header = level.Header;
}

bool SavedLevel::Differs(const Level& level) const
{
    // Heights first: a brush stroke changes them, and they are the quickest to compare.
    return !(level.Map == m_map) || !level.Header.SameContent(m_header) || !(level.Objects == m_objects);
}

} // namespace tervale::level
