/*
 * Keeps a sliding window over the typed characters.
 */
#include "mapview/KeyBuffer.h"

#include <algorithm>

namespace tervale::mapview {

KeyBuffer::KeyBuffer(std::size_t capacity) : m_capacity(std::max<std::size_t>(capacity, 1))
{
}

void KeyBuffer::Type(char key)
{
    m_text += key;
    // A reset text may exceed the capacity, so several characters can go at once.
    if (m_text.size() > m_capacity) {
        m_text.erase(0, m_text.size() - m_capacity);
    }
}

} // namespace tervale::mapview
