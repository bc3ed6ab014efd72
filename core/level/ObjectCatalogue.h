#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "level/ObjectRecord.h"

namespace tervale::level {

// A named kind of object: the values an ObjectRecord's UnitId1, UnitId2 and
// owner get when the user picks the kind.
struct CatalogueEntry {
    std::string Name;
    std::uint8_t UnitId1 = 0;
    std::uint8_t UnitId2 = 0;
    // The owner as a position in the object editor's owner list: 0 Blue, 1 Red,
    // 2 Yellow, 3 Green, 4 Nature.
    std::uint8_t UnitPlayer = 0;

    bool operator==(const CatalogueEntry&) const = default;
};

// A record stores the owner Nature as 255, the owner list as position 4; every
// other value is the same in both forms.
inline constexpr std::uint8_t NatureListIndex = 4;
constexpr std::uint8_t ListIndexToPlayer(std::uint8_t listIndex)
{
    return listIndex == NatureListIndex ? std::uint8_t{Player::Nature} : listIndex;
}
constexpr std::uint8_t PlayerToListIndex(std::uint8_t player)
{
    return player == Player::Nature ? NatureListIndex : player;
}

// The catalogue of named object kinds, indexed 0..CatalogueUpperBound. It is
// built or read once at start-up and not changed afterwards.
class ObjectCatalogue {
public:
    // The highest upper bound a catalogue file may give.
    static constexpr int MaxUpperBound = 32767;

    // The highest index in use; -1 for an empty catalogue.
    int CatalogueUpperBound() const { return static_cast<int>(m_entries.size()) - 1; }
    const std::vector<CatalogueEntry>& Entries() const { return m_entries; }
    const CatalogueEntry& Entry(int index) const { return m_entries.at(static_cast<std::size_t>(index)); }
    CatalogueEntry& Entry(int index) { return m_entries.at(static_cast<std::size_t>(index)); }

    void Clear() { m_entries.clear(); }
    // Makes the catalogue 0..upperBound blank entries (upperBound -1..MaxUpperBound).
    void Resize(int upperBound);

    // Adds an entry after the last one.
    void AddCatalogueEntry(const std::string& name, std::uint8_t unitId1, std::uint8_t unitId2,
                           std::uint8_t unitPlayer);
    // Adds the 94 built-in kinds: ten of Nature, then 21 for each of the players
    // Blue, Red, Yellow and Green.
    void BuildDefaultCatalogue();
    // Puts the entries in ascending order of Name, compared byte by byte.
    void SortCatalogue();
    // The index of the entry that names a record's kind and owner (the owner
    // compared in list form, so Nature 255 matches 4); when several do, the one
    // with the highest index. A record's owner 4 matches nothing.
    std::optional<int> FindCatalogueEntry(const ObjectRecord& record) const;

private:
    std::vector<CatalogueEntry> m_entries;
};

} // namespace tervale::level
