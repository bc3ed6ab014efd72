#include "level/ObjectCatalogue.h"

#include <algorithm>
#include <array>
#include <string_view>
#include <utility>

#include "shell/ExchangeOrder.h"

namespace tervale::level {

namespace {

struct Kind {
    const char* name;
    std::uint8_t unitId1;
    std::uint8_t unitId2;
};

// The kinds without an owner.
constexpr std::array<Kind, 10> NatureKinds{{
    {"Wildman", 1, 1},
    {"Tree1", 1, 5},
    {"Tree2", 2, 5},
    {"Tree3", 3, 5},
    {"Tree4", 4, 5},
    {"Tree5", 5, 5},
    {"Tree6", 6, 5},
    {"Grass", 7, 5},
    {"Tulips", 8, 5},
    {"Stone Head", 9, 5},
}};

// The kinds every player has, named after the player's colour.
constexpr std::array<Kind, 21> PlayerKinds{{
    {"Slave", 2, 1},        {"Warrior", 3, 1},      {"Priest", 4, 1},           {"Spy", 5, 1},
    {"Fire Warrior", 6, 1}, {"Shaman", 7, 1},       {"Angel of Death", 8, 1},   {"Small Hut", 1, 2},
    {"Medium Hut", 2, 2},   {"Large Hut", 3, 2},    {"Guard Tower", 4, 2},      {"Temple", 5, 2},
    {"Spy Center", 6, 2},   {"Warrior Hut", 7, 2},  {"Fire Warrior Hut", 8, 2}, {"Bird", 9, 2},
    {"Boat House", 13, 2},  {"Balloon Hut", 16, 2}, {"Prison", 19, 2},          {"Boat", 1, 4},
    {"Balloon", 3, 4},
}};

constexpr std::array<const char*, 4> PlayerPrefixes{"Blue ", "Red ", "Yellow ", "Green "};

} // namespace

void ObjectCatalogue::Resize(int upperBound)
{
    const int count = std::clamp(upperBound, -1, MaxUpperBound) + 1;
    m_entries.assign(static_cast<std::size_t>(count), CatalogueEntry{});
}

void ObjectCatalogue::AddCatalogueEntry(const std::string& name, std::uint8_t unitId1, std::uint8_t unitId2,
                                        std::uint8_t unitPlayer)
{
    m_entries.push_back({name, unitId1, unitId2, unitPlayer});
}

void ObjectCatalogue::BuildDefaultCatalogue()
{
    for (const Kind& kind : NatureKinds) {
        AddCatalogueEntry(kind.name, kind.unitId1, kind.unitId2, NatureListIndex);
    }
    for (std::size_t owner = 0; owner < PlayerPrefixes.size(); ++owner) {
        for (const Kind& kind : PlayerKinds) {
            AddCatalogueEntry(std::string(PlayerPrefixes[owner]) + kind.name, kind.unitId1, kind.unitId2,
                              static_cast<std::uint8_t>(owner));
        }
    }
}

// The catalogue's order is that of an exchange procedure: for every i and,
// within it, every j of the whole range, entries i and j change places when
// i's name is smaller than j's. That fixes where entries with equal names end
// up, so it is followed exactly, in O(n log n) rather than the procedure's n².
void ObjectCatalogue::SortCatalogue()
{
    std::vector<std::string_view> names;
    names.reserve(m_entries.size());
    for (const CatalogueEntry& entry : m_entries) {
        names.push_back(entry.Name);
    }
    const std::vector<std::size_t> order = shell::ExchangeOrder(names);
    std::vector<CatalogueEntry> sorted;
    sorted.reserve(m_entries.size());
    for (const std::size_t index : order) {
        sorted.push_back(std::move(m_entries[index]));
    }
    m_entries = std::move(sorted);
}

std::optional<int> ObjectCatalogue::FindCatalogueEntry(const ObjectRecord& record) const
{
    std::optional<int> found;
    // A record stores Nature as 255; its value 4 is no owner of the list, and
    // must not be taken for Nature.
    if (record.Player == NatureListIndex) {
        return found;
    }
    const std::uint8_t owner = PlayerToListIndex(record.Player);
    for (std::size_t n = 0; n < m_entries.size(); ++n) {
        const CatalogueEntry& entry = m_entries[n];
        if (entry.UnitId1 == record.UnitId1 && entry.UnitId2 == record.UnitId2 && entry.UnitPlayer == owner) {
            found = static_cast<int>(n);
        }
    }
    return found;
}

} // namespace tervale::level
