/*
 * Runs bulk edits on the level's object table: a filter yields a set of slots, CombineSelection
 * merges it into a selection, and the move, delete, owner, direction and copy functions work
 * through such a set, passing over slots that are free. Records are changed in place. In the
 * SelectionResult, Refused means nothing was changed, Done that at least one record was, and Count
 * how many objects were handled. Moves and deletions queue the old marker positions in the map
 * state; nothing here redraws, so that is left to the caller.
 */
#include "editors/ObjectSelection.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cctype>
#include <set>
#include <string_view>
#include <tuple>
#include <unordered_map>
#include <utility>

#include "editors/ObjectEditorModel.h"
#include "level/HeightMap.h"
#include "level/PositionText.h"

namespace tervale::editors {
namespace {

using level::ObjectRecord;

// PosX and PosY are single bytes, so a sum past 255 would wrap round to the opposite edge if it
// were stored unchecked.
constexpr int MaxPosition = 255;

bool SameText(std::string_view a, std::string_view b)
{
    // With both ends given, texts of different length compare unequal instead of reading past the
    // shorter one. The casts matter because tolower is undefined for negative char values.
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
        return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
    });
}

std::string Objects(int count)
{
    return std::to_string(count) + (count == 1 ? " object" : " objects");
}

std::string OwnerName(std::uint8_t owner)
{
    // Takes the owner as a record stores it, which is not the position in OwnerNames, hence the
    // conversion. A byte the list does not name is shown as its number.
    const std::uint8_t index = level::PlayerToListIndex(owner);
    return index < OwnerNames.size() ? OwnerNames[index] : "owner " + std::to_string(owner);
}

// Whether the entry names the record's kind and owner, as FindCatalogueEntry
// compares them (a record's owner 4 is no owner of the list).
bool Names(const level::CatalogueEntry& entry, const ObjectRecord& record)
{
    return record.Player != level::NatureListIndex && entry.UnitId1 == record.UnitId1 &&
           entry.UnitId2 == record.UnitId2 && entry.UnitPlayer == level::PlayerToListIndex(record.Player);
}

bool InBox(const ObjectRecord& record, const CellBox& box)
{
    // Two positions make one cell and cells count from 1: positions 0 and 1 are cell 1, and 255 is
    // cell 128. The box's corners may come in either order, and its edges belong to it.
    const int x = record.PosX / 2 + 1;
    const int y = record.PosY / 2 + 1;
    return x >= std::min(box.X1, box.X2) && x <= std::max(box.X1, box.X2) && y >= std::min(box.Y1, box.Y2) &&
           y <= std::max(box.Y1, box.Y2);
}

bool OnMap(int position)
{
    return position >= 0 && position <= MaxPosition;
}

// Leaves the ground under an object's marker to be painted back at the next
// redraw: only its 3 x 3 pixels, where single-object edits repaint the cells
// around it, which for hundreds of objects would cost more than the rest of
// the operation.
void EraseMarker(shell::ProgramState& state, const ObjectRecord& record)
{
    // Queues the position the record has now, so this must run before the record is moved or
    // cleared.
    state.Map.VacatedMarkers.emplace_back(record.PosX, record.PosY);
}

// An entry's name less its owner's name in front ("Red Warrior" is a
// "Warrior"), as a view into the entry.
std::string_view BaseKindView(const level::CatalogueEntry& entry)
{
    const std::string_view name = entry.Name;
    // Kinds of Nature carry no owner in front, and this test also keeps the index into OwnerNames
    // below the last item.
    if (entry.UnitPlayer >= level::NatureListIndex) {
        return name;
    }
    const std::string_view owner = OwnerNames[entry.UnitPlayer];
    // For "Red Warrior" the owner takes 3 characters, name[3] is the blank and the rest from 4 is
    // "Warrior". "Redoubt" lacks the blank and "Red " has nothing after it, so both stay whole.
    if (name.size() > owner.size() + 1 && name.starts_with(owner) && name[owner.size()] == ' ') {
        return name.substr(owner.size() + 1);
    }
    return name;
}

// What an owner change makes of each kind the catalogue names: looked up once
// per change rather than searched for every object.
class OwnerKinds {
public:
    // Works in two passes: the first files the new owner's entries under their base names, the
    // second gives each catalogue kind its counterpart from there. The table keeps pointers to the
    // entries, so the catalogue must stay unchanged while this object is in use.
    OwnerKinds(const level::ObjectCatalogue& catalogue, std::uint8_t owner)
    {
        // The highest index wins, as when the catalogue names a record.
        std::unordered_map<std::string_view, const level::CatalogueEntry*> ownersKinds;
        for (const level::CatalogueEntry& entry : catalogue.Entries()) {
            if (entry.UnitPlayer == level::PlayerToListIndex(owner)) {
                ownersKinds[BaseKindView(entry)] = &entry;
            }
        }
        // An open table at most half full: a level's objects are looked up
        // in it a thousand at a time.
        m_table.assign(std::bit_ceil(std::max<std::size_t>(2 * catalogue.Entries().size(), 64)), Kind{});
        // Leaves as many top bits of a 32-bit hash as the table size needs. With 100 entries the
        // table has 256 places, so 8 bits remain and the shift is 24. This must be set before the
        // first call of Place.
        m_shift = 32U - static_cast<unsigned>(std::countr_zero(m_table.size()));
        for (const level::CatalogueEntry& entry : catalogue.Entries()) {
            const auto found = ownersKinds.find(BaseKindView(entry));
            Kind& kind = Place(Key(entry.UnitId1, entry.UnitId2, entry.UnitPlayer));
            // A null entry under a taken key means that the kind is known but the new owner has no
            // such kind, which ChangeOwner treats differently from an unknown kind.
            kind.entry = found == ownersKinds.end() ? nullptr : found->second;
        }
    }

    // Whether the catalogue names the record's kind, and the new owner's
    // entry of the same base kind (nullptr when it has none).
    std::pair<bool, const level::CatalogueEntry*> Of(const ObjectRecord& record) const
    {
        if (record.Player == level::NatureListIndex) {
            return {false, nullptr}; // no owner of the list: no entry names it
        }
        const std::uint32_t key = Key(record.UnitId1, record.UnitId2, level::PlayerToListIndex(record.Player));
        // Tries neighbouring places, wrapping at the end through the mask, which works because the
        // size is a power of two. The search ends because the table always has free places.
        for (std::size_t at = Start(key);; at = (at + 1) & (m_table.size() - 1)) {
            const Kind& kind = m_table[at];
            if (kind.key == key || kind.key == NoKey) {
                // A free place still has its null entry, so an unknown kind comes back as false
                // and nullptr.
                return {kind.key == key, kind.entry};
            }
        }
    }

private:
    static constexpr std::uint32_t NoKey = 0xFFFFFFFFU; // no kind has it: the owner takes 8 bits
    struct Kind {
        std::uint32_t key = NoKey;
        const level::CatalogueEntry* entry = nullptr;
    };
    static std::uint32_t Key(std::uint8_t id1, std::uint8_t id2, std::uint8_t listOwner)
    {
        // Packs the three bytes side by side, so different kinds cannot share a key: 1, 5 and list
        // owner 4 give 0x010504.
        return std::uint32_t{id1} << 16U | std::uint32_t{id2} << 8U | listOwner;
    }
    // The product wraps at 32 bits and its top bits choose the place, so the result is always
    // below the table size.
    std::size_t Start(std::uint32_t key) const { return (key * 0x9E3779B1U) >> m_shift; }
    // The place of a key in the table, taken when it is not there yet.
    Kind& Place(std::uint32_t key)
    {
        // Nothing is ever removed from the table, so reaching a free place proves that the key is
        // absent. There is no check for a full table; the size chosen in the constructor rules
        // that out.
        for (std::size_t at = Start(key);; at = (at + 1) & (m_table.size() - 1)) {
            Kind& kind = m_table[at];
            if (kind.key == key || kind.key == NoKey) {
                kind.key = key;
                return kind;
            }
        }
    }

    std::vector<Kind> m_table;
    unsigned m_shift = 0;
};

} // namespace

std::string BaseKindName(const level::CatalogueEntry& entry)
{
    return std::string(BaseKindView(entry));
}

std::vector<std::string> KindNames(const level::ObjectCatalogue& catalogue)
{
    // The set sorts the names and drops repeats: "Red Warrior" and "Blue Warrior" add "Warrior"
    // once.
    std::set<std::string> names;
    for (const level::CatalogueEntry& entry : catalogue.Entries()) {
        if (!entry.Name.empty()) {
            names.insert(entry.Name);
            names.insert(BaseKindName(entry));
        }
    }
    return {names.begin(), names.end()};
}

std::optional<std::uint8_t> OwnerFromLetter(char letter)
{
    // Accepts either case and gives the value a record's Player holds, not a position in
    // OwnerNames.
    switch (std::toupper(static_cast<unsigned char>(letter))) {
    case 'B': return level::Player::Blue;
    case 'R': return level::Player::Red;
    case 'Y': return level::Player::Yellow;
    case 'G': return level::Player::Green;
    case 'N': return level::Player::Nature;
    default: return std::nullopt;
    }
}

SelectionResult FindObjects(const level::ObjectTable& objects, const level::ObjectCatalogue& catalogue,
                            const ObjectFilter& filter)
{
    SelectionResult result;
    std::vector<const level::CatalogueEntry*> kinds;
    if (filter.Kind) {
        for (const level::CatalogueEntry& entry : catalogue.Entries()) {
            // A base name picks the kind for all its owners, a full name just that owner's:
            // "Warrior" finds red and blue ones, "Red Warrior" the red.
            if (SameText(entry.Name, *filter.Kind) || SameText(BaseKindName(entry), *filter.Kind)) {
                kinds.push_back(&entry);
            }
        }
        // A name the catalogue lacks is refused, whereas a known kind with no object on the map is
        // a normal result with a count of 0.
        if (kinds.empty()) {
            result.Refused = true;
            result.Message = "The catalogue has no kind named \"" + *filter.Kind + "\"";
            return result;
        }
    }
    // Slots count from 1, as 0 stands for no selection in the map state.
    for (int slot = 1; slot <= level::ObjectTable::SlotCount; ++slot) {
        const ObjectRecord& record = objects.Record(slot);
        if (record.IsFree() || (filter.Owner && record.Player != *filter.Owner) ||
            (filter.Box && !InBox(record, *filter.Box))) {
            continue;
        }
        if (filter.Kind &&
            std::none_of(kinds.begin(), kinds.end(), [&](const auto* entry) { return Names(*entry, record); })) {
            continue;
        }
        result.Placed.Add(slot);
    }
    result.Count = result.Placed.Count();
    result.Message = Objects(result.Count) + " found";
    return result;
}

void CombineSelection(SlotSet& selection, const SlotSet& found, SelectMode mode)
{
    // Changes the selection in place. Replace with an empty find therefore clears it, while the
    // other modes then leave it as it was.
    switch (mode) {
    case SelectMode::Replace: selection = found; break;
    case SelectMode::Add: selection.Unite(found); break;
    case SelectMode::Remove: selection.Subtract(found); break;
    case SelectMode::Toggle: selection.Flip(found); break;
    }
}

// The offsets are in positions, two to a cell. If one object would leave the map, the whole move
// is undone and refused.
SelectionResult MoveObjects(shell::ProgramState& state, const SlotSet& chosen, int dx, int dy)
{
    SelectionResult result;
    level::ObjectTable& objects = state.Level.Objects;
    auto& vacated = state.Map.VacatedMarkers;
    const std::size_t vacatedBefore = vacated.size();
    vacated.reserve(vacatedBefore + static_cast<std::size_t>(chosen.Count()));
    // Moved in one pass over the records, and put back if any would leave the
    // map: a refusal is rare, a second pass over a thousand records is not.
    std::array<std::uint16_t, level::ObjectTable::SlotCount> moved; // filled up to result.Count
    int leaving = 0;
    int firstLeaving = 0;
    chosen.ForEach([&](int slot) {
        ObjectRecord& record = objects.Record(slot);
        if (record.IsFree()) {
            return;
        }
        // Entry k of this list and entry vacatedBefore + k of the vacated markers belong to the
        // same object; undoing the move relies on that pairing.
        moved[static_cast<std::size_t>(result.Count++)] = static_cast<std::uint16_t>(slot);
        const int x = record.PosX + dx;
        const int y = record.PosY + dy;
        if (!OnMap(x) || !OnMap(y)) {
            firstLeaving = leaving++ == 0 ? slot : firstLeaving;
        }
        EraseMarker(state, record);
        // An object leaving the map gets a wrapped value here for the moment, 257 becoming 1; the
        // undo below restores it from the queued position.
        record.PosX = static_cast<std::uint8_t>(x);
        record.PosY = static_cast<std::uint8_t>(y);
    });
    // Said in cells, as positions are shown everywhere.
    const std::string by = "(" + level::OffsetText(dx) + ", " + level::OffsetText(dy) + ")";
    if (leaving > 0) {
        for (std::size_t k = 0; k < static_cast<std::size_t>(result.Count); ++k) {
            ObjectRecord& record = objects.Record(moved[k]);
            std::tie(record.PosX, record.PosY) = vacated[vacatedBefore + k];
        }
        // The objects are back in place, so their markers leave the queue, while those queued by
        // earlier edits stay.
        vacated.resize(vacatedBefore);
        result.Refused = true;
        result.Message = "Moving " + Objects(result.Count) + " by " + by + " would take " + std::to_string(leaving) +
                         " off the map (slot " + std::to_string(firstLeaving) + " first); nothing was moved";
        return result;
    }
    // A zero offset still counts the objects but reports no change.
    result.Done = result.Count > 0 && (dx != 0 || dy != 0);
    result.Message = "Moved " + Objects(result.Count) + " by " + by;
    return result;
}

SelectionResult DeleteObjects(shell::ProgramState& state, const SlotSet& chosen)
{
    SelectionResult result;
    chosen.ForEach([&](int slot) {
        ObjectRecord& record = state.Level.Objects.Record(slot);
        if (record.IsFree()) {
            return;
        }
        // The position is needed for the marker, so it is queued before the record is reset.
        // Field7 and Direction outlive the object, as in the object editor's own delete.
        EraseMarker(state, record);
        const std::uint8_t field7 = record.Field7;
        const std::uint8_t direction = record.Direction;
        record = ObjectRecord{};
        record.Field7 = field7;
        record.Direction = direction;
        ++result.Count;
    });
    result.Done = result.Count > 0;
    result.Message = "Deleted " + Objects(result.Count);
    return result;
}

SelectionResult ChangeOwner(shell::ProgramState& state, const SlotSet& chosen, std::uint8_t owner)
{
    SelectionResult result;
    std::string keptName;
    const OwnerKinds kinds(state.Catalogue, owner);
    chosen.ForEach([&](int slot) {
        ObjectRecord& record = state.Level.Objects.Record(slot);
        if (record.IsFree()) {
            return;
        }
        // There are three outcomes: a known kind with a counterpart takes its unit ids, a known
        // kind without one keeps its owner, and a kind unknown to the catalogue keeps its ids and
        // just changes owner.
        const auto [known, entry] = kinds.Of(record);
        if (known && entry == nullptr) {
            if (result.Kept++ == 0) {
                // The lookup can be dereferenced because a known kind has an entry in the
                // catalogue, and the record has not been altered yet.
                keptName = state.Catalogue.Entry(*state.Catalogue.FindCatalogueEntry(record)).Name;
            }
            return;
        }
        const std::uint8_t id1 = entry != nullptr ? entry->UnitId1 : record.UnitId1;
        const std::uint8_t id2 = entry != nullptr ? entry->UnitId2 : record.UnitId2;
        // Compared before the writes below, so giving objects to the owner they already have
        // counts them without reporting a change.
        result.Done = result.Done || id1 != record.UnitId1 || id2 != record.UnitId2 || owner != record.Player;
        record.UnitId1 = id1;
        record.UnitId2 = id2;
        record.Player = owner;
        ++result.Count;
    });
    result.Message = "Gave " + Objects(result.Count) + " to " + OwnerName(owner);
    if (result.Kept > 0) {
        result.Message += "; " + Objects(result.Kept) + " kept their owner, as the catalogue has no " +
                          OwnerName(owner) + " kind for them (\"" + keptName + "\" first)";
    }
    return result;
}

SelectionResult ChangeDirection(shell::ProgramState& state, const SlotSet& chosen, std::uint8_t direction)
{
    SelectionResult result;
    for (const int slot : chosen.Slots()) {
        ObjectRecord& record = state.Level.Objects.Record(slot);
        if (!record.IsFree()) {
            result.Done = result.Done || record.Direction != direction;
            record.Direction = direction;
            ++result.Count;
        }
    }
    // Keeps the index inside DirectionNames; a value past the list is worded as "None".
    const std::size_t name = direction < DirectionNames.size() ? direction : 0;
    result.Message = "Turned " + Objects(result.Count) + " to " + DirectionNames[name];
    return result;
}

std::vector<ObjectRecord> CopyObjects(const level::ObjectTable& objects, const SlotSet& chosen)
{
    std::vector<ObjectRecord> records;
    for (const int slot : chosen.Slots()) {
        if (!objects.Record(slot).IsFree()) {
            // The copies keep their map positions and no link to their slots, so later edits of
            // the table do not reach them.
            records.push_back(objects.Record(slot));
        }
    }
    return records;
}

SelectionResult PasteObjects(shell::ProgramState& state, const std::vector<ObjectRecord>& records, int dx, int dy)
{
    SelectionResult result;
    level::ObjectTable& objects = state.Level.Objects;
    const int count = static_cast<int>(records.size());
    // Both this test and the count of free slots come before the first write, so a refused paste
    // leaves the table untouched.
    const auto leaving = std::count_if(records.begin(), records.end(), [&](const ObjectRecord& record) {
        return !OnMap(record.PosX + dx) || !OnMap(record.PosY + dy);
    });
    if (leaving > 0) {
        result.Refused = true;
        result.Message = "Pasting " + Objects(count) + " there would put " + std::to_string(leaving) +
                         " off the map; nothing was pasted";
        return result;
    }
    const auto free = std::count_if(objects.begin(), objects.end(), [](const ObjectRecord& r) { return r.IsFree(); });
    if (free < count) {
        result.Refused = true;
        // Set for this refusal alone, which lets a caller tell a lack of slots from a paste off
        // the map.
        result.SlotsNeeded = count;
        result.Message = "Pasting " + Objects(count) + " needs " + std::to_string(count) +
                         " free object slots, but only " + std::to_string(free) + " are free; nothing was pasted";
        return result;
    }
    int slot = 0;
    // Taken by value, so the offset does not alter the caller's records and they can be pasted
    // again elsewhere.
    for (ObjectRecord record : records) {
        record.PosX = static_cast<std::uint8_t>(record.PosX + dx);
        record.PosY = static_cast<std::uint8_t>(record.PosY + dy);
        // The slot just moves forward, filling gaps from the lowest: with 1 and 3 taken, two
        // records go to 2 and 4. The count above guarantees a free slot for each record, so the
        // search cannot run past the table.
        do {
            ++slot;
        } while (!objects.Record(slot).IsFree());
        objects.Record(slot) = record;
        result.Placed.Add(slot);
    }
    result.Count = count;
    result.Done = count > 0;
    result.Message = "Pasted " + Objects(count);
    return result;
}

} // namespace tervale::editors
