#include "history/Step.h"

#include <cstring>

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
                   Selection before, Selection after)
{
    Step step;
    step.m_name = std::move(name);
    step.m_selectionBefore = before;
    step.m_selectionAfter = after;
    if (Has(parts, Parts::Heights)) {
        step.m_heights = HeightDelta::Between(committed.Map, level.Map);
    }
    if (Has(parts, Parts::Objects)) {
        step.CaptureObjects(committed.Objects, level.Objects);
    }
    if (Has(parts, Parts::Header) && !committed.Header.SameContent(level.Header)) {
        step.m_header = std::make_unique<HeaderChange>(HeaderChange{committed.Header, level.Header});
    }
    return step;
}

void Step::CaptureObjects(const ObjectTable& committed, const ObjectTable& objects)
{
    const ObjectRecord* old = &committed.Record(1);
    const ObjectRecord* now = &objects.Record(1);
    // The changed slots are counted first, so the list is allocated once at
    // its size: an operation on many objects at once changes hundreds.
    std::vector<std::uint16_t> changed;
    for (int block = 0; block < ObjectTable::SlotCount; block += BlockSlots) {
        if (std::memcmp(old + block, now + block, BlockSlots * sizeof(ObjectRecord)) == 0) {
            continue;
        }
        for (int i = block; i < block + BlockSlots; ++i) {
            if (std::memcmp(old + i, now + i, sizeof(ObjectRecord)) != 0) {
                changed.push_back(static_cast<std::uint16_t>(i));
            }
        }
    }
    m_slots.resize(changed.size());
    for (std::size_t k = 0; k < changed.size(); ++k) {
        const std::uint16_t i = changed[k];
        SlotChange& change = m_slots[k];
        change.Slot = static_cast<std::uint16_t>(i + 1);
        change.ExtraIndex = 0;
        change.Before = old[i].Fields();
        change.After = now[i].Fields();
        if (old[i].ExtraData != now[i].ExtraData) {
            m_extras.push_back(ExtraChange{old[i].ExtraData, now[i].ExtraData});
            change.ExtraIndex = static_cast<std::uint16_t>(m_extras.size());
        }
    }
}

bool Step::Empty() const
{
    return m_heights.Empty() && m_slots.empty() && !m_header;
}

void Step::Commit(const level::Level& level, LevelContent& committed) const
{
    m_heights.Copy(level.Map, committed.Map);
    for (const SlotChange& change : m_slots) {
        committed.Objects.Record(change.Slot) = level.Objects.Record(change.Slot);
    }
    if (m_header) {
        Restore(committed.Header, level.Header);
    }
}

void Step::InvalidateMarkers(bool before, const ObjectTable& objects, mapview::ColourCache& cache) const
{
    if (m_slots.size() > ManyChangedSlots) {
        cache.InvalidateAll();
        return;
    }
    for (const SlotChange& change : m_slots) {
        const ObjectRecord& shown = objects.Record(change.Slot);
        ObjectRecord coming;
        coming.SetFields(before ? change.Before : change.After);
        mapview::InvalidateMarker(cache, shown.PosX, shown.PosY);
        mapview::InvalidateMarker(cache, coming.PosX, coming.PosY);
    }
}

void Step::Apply(bool before, level::Level& level, LevelContent& committed, mapview::MapState& map) const
{
    InvalidateMarkers(before, level.Objects, map.Cache);
    m_heights.Apply(level.Map, before);
    for (const SlotChange& change : m_slots) {
        // ExtraData the step did not change is as it was then: the steps
        // after this one have been undone, or this one redone, in order.
        ObjectRecord& record = level.Objects.Record(change.Slot);
        record.SetFields(before ? change.Before : change.After);
        if (change.ExtraIndex != 0) {
            const ExtraChange& extra = m_extras[change.ExtraIndex - 1U];
            record.ExtraData = before ? extra.Before : extra.After;
        }
    }
    if (m_header) {
        Restore(level.Header, before ? m_header->Before : m_header->After);
    }
    Commit(level, committed);
    const Selection& selection = before ? m_selectionBefore : m_selectionAfter;
    map.SelectedObject = selection.Selected;
    map.HoverObject = selection.Hovered;
    map.SelectedObjects = selection.Together;
}

std::size_t Step::Bytes() const
{
    std::size_t bytes = sizeof(Step) + StringBytes(m_name) + m_heights.Bytes() +
                        m_slots.capacity() * sizeof(SlotChange) + m_extras.capacity() * sizeof(ExtraChange);
    if (m_header) {
        bytes += HeaderBytes(m_header->Before) + HeaderBytes(m_header->After);
    }
    return bytes;
}

} // namespace tervale::history
