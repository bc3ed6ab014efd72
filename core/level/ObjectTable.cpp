/*
 * Searches the slot table for a free slot and works out the header's player count.
 */
#include "level/ObjectTable.h"

namespace tervale::level {

int ObjectTable::FirstFreeSlot() const
{
    for (int slot = 1; slot <= SlotCount; ++slot) {
        if (Record(slot).IsFree()) {
            return slot;
        }
    }
    return 0;
}

std::uint8_t PlayerCount(const ObjectTable& objects)
{
    std::uint8_t count = 0;
    for (const ObjectRecord& record : objects) {
        // Yellow (2) raises the count to 3; Blue, Nature and unknown owners are passed over.
        if (record.Player >= Player::Red && record.Player <= Player::Green && count < record.Player + 1) {
            count = static_cast<std::uint8_t>(record.Player + 1);
        }
    }
    return count;
}

} // namespace tervale::level
