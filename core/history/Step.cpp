#include "history/Step.h"

#include <bit>
#include <cstddef>
#include <cstring>
#include <type_traits>

#include "mapview/MapEditing.h"

namespace tervale::history {
namespace {

using level::ObjectRecord;
using level::ObjectTable;

static_assert(sizeof(ObjectRecord) == ObjectRecord::FileSize, "records are bytes without padding");

// Slots compared at once before looking at single ones: most steps change
// none or a few, and a block compare is much quicker than 1000 small ones.
constexpr int BlockSlots = 25;
static_assert(ObjectTable::SlotCount % BlockSlots == 0);

// More changed objects than this repaint the whole map rather than each
// marker's neighbourhood, which would then cost more than the repaint.
constexpr std::size_t ManyChangedSlots = 64;

// Gives the header the saved texts and boxes. Boxes are always set in mirrored
// pairs, so setting each saved box in turn (its reaction sets the mirror to
// the same state) ends with exactly the saved boxes; the texts are then put
// back as they were, whatever the reactions computed. The header counts it as
// an edit, so a window bound to it shows it again.
void Restore(level::LevelHeader& header, const level::LevelHeader& saved)
{
    constexpr int Players = level::LevelHeader::PlayerTotal;
    for (int row = 0; row < Players; ++row) {
        for (int column = 0; column < Players; ++column) {
            header.SetChecked(row, column, saved.Checked(row, column));
        }
    }
    for (int player = 0; player < Players; ++player) {
        header.MaskText(player) = saved.MaskText(player);
    }
    for (int player = 1; player < Players; ++player) {
        header.ScriptText(player) = saved.ScriptText(player);
    }
    header.Touch();
}

std::size_t StringBytes(const std::string& text)
{
    // Short texts live inside the string object.
    return text.capacity() > sizeof(std::string) ? text.capacity() + 1 : 0;
}

std::size_t HeaderBytes(const level::LevelHeader& header)
{
    std::size_t bytes = sizeof header;
    for (int player = 0; player < level::LevelHeader::PlayerTotal; ++player) {
        bytes += StringBytes(header.MaskText(player));
    }
    for (int player = 1; player < level::LevelHeader::PlayerTotal; ++player) {
        bytes += StringBytes(header.ScriptText(player));
    }
    return bytes;
}

} // namespace

Step Step::Capture(std::string name, Parts parts, const LevelContent& committed, const level::Level& level,
                   const Selection& before, const Selection& after, const Step* previous)
{
    Step step;
    step.m_name = std::move(name);
    if (Has(parts, Parts::Heights)) {
        step.m_heights = HeightDelta::Between(committed.Map, level.Map);
    }
    mapview::SlotSet changed;
    if (Has(parts, Parts::Objects)) {
        changed = step.CaptureObjects(committed.Objects, level.Objects);
    }
    if (Has(parts, Parts::Header) && !committed.Header.SameContent(level.Header)) {
        step.m_header = std::make_unique<HeaderChange>(HeaderChange{committed.Header, level.Header});
    }

    const SharedSlots none;
    const SharedSlots& lastSlots = previous != nullptr ? previous->m_slots : none;
    const SharedSlots& lastSelected = previous != nullptr ? previous->m_selectionAfter.Together : none;
    step.m_slots = step.Share(changed, {&lastSelected, &lastSlots});
    step.m_selectionBefore = {before.Selected, before.Hovered,
                              step.Share(before.Together, {&step.m_slots, &lastSelected, &lastSlots})};
    step.m_selectionAfter = {after.Selected, after.Hovered,
                             step.Share(after.Together, {&step.m_selectionBefore.Together, &step.m_slots})};
    return step;
}

Step::SharedSlots Step::Share(const mapview::SlotSet& set, std::initializer_list<const SharedSlots*> candidates)
{
    if (set.Empty()) {
        return nullptr;
    }
    for (const SharedSlots* candidate : candidates) {
        if (*candidate && **candidate == set) {
            return *candidate;
        }
    }
    // The set and the count of its owners in one block.
    m_setBytes = static_cast<std::uint16_t>(m_setBytes + sizeof(mapview::SlotSet) + 2 * sizeof(long));
    return std::make_shared<const mapview::SlotSet>(set);
}

const mapview::SlotSet& Step::Slots() const
{
    static const mapview::SlotSet none;
    return m_slots ? *m_slots : none;
}

namespace {

// Bit f set where field f of two records differs. The nine fields are a
// record's first nine bytes: the first eight are compared as one word, each
// byte that differs giving its top bit, gathered into the low byte.
unsigned DifferingFields(const ObjectRecord& a, const ObjectRecord& b)
{
    std::uint64_t wordA = 0;
    std::uint64_t wordB = 0;
    std::memcpy(&wordA, &a, sizeof wordA);
    std::memcpy(&wordB, &b, sizeof wordB);
    const std::uint64_t differs = wordA ^ wordB;
    constexpr std::uint64_t low7 = 0x7F7F7F7F7F7F7F7FULL;
    const std::uint64_t tops = (((differs & low7) + low7) | differs) & ~low7;
    const auto first8 = static_cast<unsigned>((tops >> 7U) * 0x0102040810204080ULL >> 56U);
    return first8 | (a.Direction != b.Direction ? 1U << 8U : 0U);
}

// Whether two records' ExtraData differ: its 46 bytes compared as three
// 16-byte vectors, the last two overlapping, without a call.
bool ExtraDiffers(const ObjectRecord& a, const ObjectRecord& b)
{
    static_assert(offsetof(ObjectRecord, ExtraData) == ObjectRecord::FieldCount && ObjectRecord::ExtraDataSize == 46);
    using Bytes16 = std::uint64_t __attribute__((vector_size(16)));
    const auto* x = reinterpret_cast<const unsigned char*>(&a) + ObjectRecord::FieldCount;
    const auto* y = reinterpret_cast<const unsigned char*>(&b) + ObjectRecord::FieldCount;
    Bytes16 differs{};
    for (const std::size_t at : {0U, 16U, 30U}) {
        Bytes16 u;
        Bytes16 v;
        std::memcpy(&u, x + at, sizeof u);
        std::memcpy(&v, y + at, sizeof v);
        differs |= u ^ v;
    }
    return (differs[0] | differs[1]) != 0;
}

// What one kept field's values before and after, over the changed slots,
// have in common: all the same before, all the same after, or all changed by
// the same number. Worked out in whole passes without an early exit, which the
// compiler takes many values at a time.
struct ColumnTest {
    bool sameBefore;
    bool sameAfter;
    bool shifted;
    std::uint8_t shift;
};
ColumnTest TestColumns(const std::uint8_t* before, const std::uint8_t* after, std::size_t count)
{
    const std::uint8_t firstBefore = before[0];
    const std::uint8_t firstAfter = after[0];
    const auto shift = static_cast<std::uint8_t>(firstAfter - firstBefore);
    std::uint8_t otherBefore = 0;
    std::uint8_t otherAfter = 0;
    std::uint8_t otherShift = 0;
    for (std::size_t k = 0; k < count; ++k) {
        otherBefore = static_cast<std::uint8_t>(otherBefore | (before[k] ^ firstBefore));
        otherAfter = static_cast<std::uint8_t>(otherAfter | (after[k] ^ firstAfter));
        otherShift = static_cast<std::uint8_t>(otherShift | (static_cast<std::uint8_t>(after[k] - before[k]) ^ shift));
    }
    return {otherBefore == 0, otherAfter == 0, otherShift == 0, shift};
}

// The slots (0-based, ascending) as a set, each word built in a register.
mapview::SlotSet SlotsOf(const std::vector<std::uint16_t>& slots)
{
    mapview::SlotSet::Words words{};
    std::size_t at = 0;
    std::uint64_t word = 0;
    for (const std::uint16_t i : slots) {
        const std::size_t w = i / 64U;
        if (w != at) {
            words[at] = word;
            at = w;
            word = 0;
        }
        word |= std::uint64_t{1} << (i % 64U);
    }
    words[at] = word;
    return mapview::SlotSet::OfBits(words);
}

} // namespace

mapview::SlotSet Step::CaptureObjects(const ObjectTable& committed, const ObjectTable& objects)
{
    static_assert(offsetof(ObjectRecord, Direction) == 8, "the nine fields are the record's first bytes");
    const ObjectRecord* old = &committed.Record(1);
    const ObjectRecord* now = &objects.Record(1);
    // The changed slots are gathered first, and the fields any of them
    // changed, so that each column's form is known before its values are
    // stored: an operation on many objects at once changes hundreds. The
    // gathering lists are kept from step to step.
    static thread_local std::vector<std::uint16_t> changed;
    static thread_local std::vector<std::uint32_t> changedAt; // their records' offsets in bytes
    static thread_local std::vector<std::uint16_t> extraChanged;
    static thread_local std::vector<std::uint8_t> columns;
    changed.resize(ObjectTable::SlotCount);
    changedAt.resize(ObjectTable::SlotCount);
    extraChanged.clear();
    std::size_t found = 0;
    unsigned mask = 0;
    for (int block = 0; block < ObjectTable::SlotCount; block += BlockSlots) {
        if (std::memcmp(old + block, now + block, BlockSlots * sizeof(ObjectRecord)) == 0) {
            continue;
        }
        for (int i = block; i < block + BlockSlots; ++i) {
            const unsigned differs = DifferingFields(old[i], now[i]);
            const bool extra = ExtraDiffers(old[i], now[i]);
            // Written always and counted only when changed: no branch on the slot.
            changed[found] = static_cast<std::uint16_t>(i);
            changedAt[found] = static_cast<std::uint32_t>(static_cast<std::size_t>(i) * sizeof(ObjectRecord));
            found += (differs != 0 || extra) ? 1 : 0;
            mask |= differs;
            if (extra) {
                extraChanged.push_back(static_cast<std::uint16_t>(i));
            }
        }
    }
    changed.resize(found);
    m_slotCount = static_cast<std::uint16_t>(found);
    m_fieldCount = 0;
    for (std::uint8_t f = 0; f < ObjectRecord::FieldCount; ++f) {
        if ((mask >> f & 1U) != 0) {
            m_kept[m_fieldCount] = f;
            ++m_fieldCount;
        }
    }
    // Each kept field's values before, then after, over the changed slots.
    // Gathered field by field from copies of the kept places: a byte stored
    // into the columns could otherwise be any member, to be read again.
    const std::size_t count = found;
    const std::size_t fieldCount = m_fieldCount;
    const Fields kept = m_kept;
    columns.resize(count * 2 * fieldCount);
    std::uint8_t* pair = columns.data();
    const std::uint32_t* offsets = changedAt.data();
    const auto* oldBytes = reinterpret_cast<const std::uint8_t*>(old);
    const auto* nowBytes = reinterpret_cast<const std::uint8_t*>(now);
    for (std::size_t j = 0; j < fieldCount; ++j, pair += 2 * count) {
        const std::uint8_t* was = oldBytes + kept[j];
        const std::uint8_t* is = nowBytes + kept[j];
        for (std::size_t k = 0; k < count; ++k) {
            pair[k] = was[offsets[k]];
            pair[count + k] = is[offsets[k]];
        }
    }
    // The form of each column, then the listed ones' values in one list.
    std::size_t listed = 0;
    for (std::size_t j = 0; j < m_fieldCount; ++j) {
        const std::uint8_t* before = columns.data() + 2 * j * count;
        const std::uint8_t* after = before + count;
        const ColumnTest test = TestColumns(before, after, count);
        Column& was = m_columns[j][0];
        Column& is = m_columns[j][1];
        const Column listedColumn{ColumnKind::Listed, 0, 0};
        was = test.sameBefore ? Column{ColumnKind::Same, before[0], 0} : listedColumn;
        if (test.sameAfter) {
            is = Column{ColumnKind::Same, after[0], 0};
        } else if (test.shifted) {
            was = Column{ColumnKind::Shifted, static_cast<std::uint8_t>(0U - test.shift), 0};
            is = Column{ColumnKind::Shifted, test.shift, 0};
        } else {
            is = listedColumn;
        }
        listed += (was.kind == ColumnKind::Listed ? count : 0) + (is.kind == ColumnKind::Listed ? count : 0);
    }
    static_assert((2 * ObjectRecord::FieldCount - 1) * ObjectTable::SlotCount <= UINT16_MAX,
                  "a listed column's offset fits its field");
    m_fieldValues.resize(listed);
    std::size_t at = 0;
    for (std::size_t j = 0; j < m_fieldCount; ++j) {
        for (std::size_t side = 0; side < 2; ++side) {
            Column& column = m_columns[j][side];
            if (column.kind == ColumnKind::Listed) {
                column.offset = static_cast<std::uint16_t>(at);
                std::memcpy(m_fieldValues.data() + at, columns.data() + (2 * j + side) * count, count);
                at += count;
            }
        }
    }
    m_extras.reserve(extraChanged.size());
    for (const std::uint16_t i : extraChanged) {
        m_extras.push_back(ExtraChange{static_cast<std::uint16_t>(i + 1), old[i].ExtraData, now[i].ExtraData});
    }
    return SlotsOf(changed);
}

void Step::PutKeptFields(std::size_t k, bool before, const ObjectRecord& other, ObjectRecord& record) const
{
    // The nine fields are the record's first bytes.
    std::array<std::uint8_t, ObjectRecord::FieldCount> fields{};
    std::array<std::uint8_t, ObjectRecord::FieldCount> others{};
    std::memcpy(fields.data(), &record, fields.size());
    std::memcpy(others.data(), &other, others.size());
    for (std::size_t j = 0; j < m_fieldCount; ++j) {
        const Column& column = m_columns[j][before ? 0 : 1];
        const std::size_t f = m_kept[j];
        switch (column.kind) {
        case ColumnKind::Same: fields[f] = column.value; break;
        case ColumnKind::Shifted: fields[f] = static_cast<std::uint8_t>(others[f] + column.value); break;
        case ColumnKind::Listed: fields[f] = m_fieldValues[column.offset + k]; break;
        }
    }
    static_assert(std::is_trivially_copyable_v<ObjectRecord>);
    std::memcpy(static_cast<void*>(&record), fields.data(), fields.size());
}

bool Step::Empty() const
{
    return m_heights.Empty() && m_slotCount == 0 && !m_header;
}

void Step::Commit(const level::Level& level, LevelContent& committed) const
{
    m_heights.Copy(level.Map, committed.Map);
    Slots().ForEach([&](int slot) { committed.Objects.Record(slot) = level.Objects.Record(slot); });
    if (m_header) {
        Restore(committed.Header, level.Header);
    }
}

void Step::InvalidateMarkers(bool before, const ObjectTable& objects, const ObjectTable& committed,
                             mapview::ColourCache& cache) const
{
    if (m_slotCount > ManyChangedSlots) {
        cache.InvalidateAll();
        return;
    }
    std::size_t k = 0;
    Slots().ForEach([&](int slot) {
        const ObjectRecord& shown = objects.Record(slot);
        ObjectRecord coming = shown;
        PutKeptFields(k++, before, committed.Record(slot), coming);
        mapview::InvalidateMarker(cache, shown.PosX, shown.PosY);
        mapview::InvalidateMarker(cache, coming.PosX, coming.PosY);
    });
}

void Step::Apply(bool before, level::Level& level, LevelContent& committed, mapview::MapState& map) const
{
    InvalidateMarkers(before, level.Objects, committed.Objects, map.Cache);
    m_heights.Apply(level.Map, before);
    // Fields and ExtraData the step did not change are as they were then: the
    // steps after this one have been undone, or this one redone, in order.
    std::size_t k = 0;
    Slots().ForEach(
        [&](int slot) { PutKeptFields(k++, before, committed.Objects.Record(slot), level.Objects.Record(slot)); });
    for (const ExtraChange& extra : m_extras) {
        level.Objects.Record(extra.Slot).ExtraData = before ? extra.Before : extra.After;
    }
    if (m_header) {
        Restore(level.Header, before ? m_header->Before : m_header->After);
    }
    Commit(level, committed);
    const KeptSelection& selection = before ? m_selectionBefore : m_selectionAfter;
    map.SelectedObject = selection.Selected;
    map.HoverObject = selection.Hovered;
    map.SelectedObjects = selection.Together ? *selection.Together : mapview::SlotSet{};
}

std::size_t Step::Bytes() const
{
    std::size_t bytes = sizeof(Step) + StringBytes(m_name) + m_heights.Bytes() + m_setBytes + m_fieldValues.capacity() +
                        m_extras.capacity() * sizeof(ExtraChange);
    if (m_header) {
        bytes += HeaderBytes(m_header->Before) + HeaderBytes(m_header->After);
    }
    return bytes;
}

} // namespace tervale::history
