#pragma once

#include <array>
#include <cstdint>

#include "level/ObjectRecord.h"

namespace tervale::level {

// The fixed table of 1000 object slots, numbered 1..1000. It never grows or
// shrinks: adding fills a free slot, deleting clears one in place.
class ObjectTable {
public:
    static constexpr int SlotCount = 1000;

    ObjectRecord& Record(int slot) { return m_records[static_cast<std::size_t>(slot - 1)]; }
    const ObjectRecord& Record(int slot) const { return m_records[static_cast<std::size_t>(slot - 1)]; }

    // The lowest free slot number, or 0 when all slots are taken.
    int FirstFreeSlot() const;
    // Every slot all zero, ExtraData all NUL.
    void Clear() { m_records.fill(ObjectRecord{}); }

    bool operator==(const ObjectTable&) const = default;

    auto begin() { return m_records.begin(); }
    auto end() { return m_records.end(); }
    auto begin() const { return m_records.begin(); }
    auto end() const { return m_records.end(); }

private:
    std::array<ObjectRecord, SlotCount> m_records{};
};

// The player count stored in the level header: 1 + the highest of the players
// 1..3 that owns any slot (used or not), or 0 when none does.
std::uint8_t PlayerCount(const ObjectTable& objects);

} // namespace tervale::level
