#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "history/HeightDelta.h"
#include "level/Level.h"
#include "mapview/MapState.h"

namespace tervale::history {

// What of the level a step can change: everything a save writes, and the
// level variables window's boxes. The path is not part of it.
struct LevelContent {
    level::HeightMap Map;
    level::ObjectTable Objects;
    level::LevelHeader Header;

    static LevelContent Of(const level::Level& level) { return {level.Map, level.Objects, level.Header}; }
};

// The parts of the level a step compares, as a set. A command that can only
// change some of them says so, and its step costs only their comparison; a
// change to another part is not lost but goes into the next step that looks
// at that part.
enum class Parts : unsigned { Heights = 1, Objects = 2, Header = 4, All = 7 };
constexpr Parts operator|(Parts a, Parts b)
{
    return static_cast<Parts>(static_cast<unsigned>(a) | static_cast<unsigned>(b));
}
constexpr bool Has(Parts set, Parts part)
{
    return (static_cast<unsigned>(set) & static_cast<unsigned>(part)) != 0;
}

// The selected and the hovered object slot of the map view, and the objects
// selected together.
struct Selection {
    int Selected = 0;
    int Hovered = 0;
    mapview::SlotSet Together;

    static Selection Of(const mapview::MapState& map)
    {
        return {map.SelectedObject, map.HoverObject, map.SelectedObjects};
    }
    bool operator==(const Selection&) const = default;
};

// One named step of the history: the heights, object slots and level
// variables it changed, each before and after, and the selection at its
// start and at its end. Only what changed is kept.
class Step {
public:
    // What changed in the given parts from the committed content to the level, under a name.
    // Sets of slots equal to those the previous step keeps (when given) are
    // shared with it rather than kept again.
    static Step Capture(std::string name, Parts parts, const LevelContent& committed, const level::Level& level,
                        const Selection& before, const Selection& after, const Step* previous = nullptr);

    // True when the level content did not change (the selection alone does not make a step).
    bool Empty() const;
    const std::string& Name() const { return m_name; }

    // Puts the content back as it was before the step (before = true) or as
    // it was after it, into the level and into the history's committed copy
    // of it. The heights redraw themselves (the renderer compares them with
    // what it painted); the cells under the old and new markers of every
    // changed object are marked for repainting so moved or removed markers
    // are erased.
    void Apply(bool before, level::Level& level, LevelContent& committed, mapview::MapState& map) const;
    // The step's new content into the committed copy, once it is recorded.
    void Commit(const level::Level& level, LevelContent& committed) const;

    // Bytes held, allocations included, for the history's memory limit.
    std::size_t Bytes() const;

    // For tests and measurements.
    const HeightDelta& Heights() const { return m_heights; }
    std::size_t ChangedSlots() const { return m_slotCount; }
    bool ChangedHeader() const { return m_header != nullptr; }

private:
    // The changed slots keep, of their nine fields, only those the step
    // changed in any of them, before and after; ExtraData only where it
    // changed, which few operations do. Each kept field's values, before or
    // after, are held as a column: one value for all (an owner change, a
    // delete), listed slot by slot, or, where every slot's value changed by
    // the same number (a move), as that number alone: the values on one side
    // are those on the other plus or minus it. The other side is the
    // history's committed copy, which holds the level as it was after the
    // step when it is undone and as it was before when it is redone. A step
    // that moves a thousand objects thus holds no values at all (it held
    // 112 KB of whole records once).
    using Fields = level::ObjectRecord::FieldBytes;
    using Extra = std::array<std::uint8_t, level::ObjectRecord::ExtraDataSize>;
    enum class ColumnKind : std::uint8_t { Same, Shifted, Listed };
    struct Column {
        ColumnKind kind = ColumnKind::Same;
        std::uint8_t value = 0;   // Same: the value; Shifted: what is added to the other side's value
        std::uint16_t offset = 0; // Listed: where its values start in m_fieldValues
    };
    struct ExtraChange {
        std::uint16_t Slot;
        Extra Before;
        Extra After;
    };
    struct HeaderChange {
        level::LevelHeader Before;
        level::LevelHeader After;
    };
    // A set of slots the step keeps, shared with the steps around it that
    // keep the same set, so a run of moves of one selection keeps it once;
    // none when the set is empty. A step thus takes a few hundred bytes of
    // new memory, and in a long session every new page costs.
    using SharedSlots = std::shared_ptr<const mapview::SlotSet>;
    struct KeptSelection {
        int Selected = 0;
        int Hovered = 0;
        SharedSlots Together;
    };
    // The set as one of the candidates holds it, or else a new one.
    SharedSlots Share(const mapview::SlotSet& set, std::initializer_list<const SharedSlots*> candidates);
    const mapview::SlotSet& Slots() const;
    mapview::SlotSet CaptureObjects(const level::ObjectTable& committed, const level::ObjectTable& objects);
    void InvalidateMarkers(bool before, const level::ObjectTable& objects, const level::ObjectTable& committed,
                           mapview::ColourCache& cache) const;
    // Puts the kept fields of the k-th changed slot, as they were before or
    // after the step, into a record; its other fields stay as they are. Other
    // is the slot's record on the other side of the step, as the committed
    // copy holds it.
    void PutKeptFields(std::size_t k, bool before, const level::ObjectRecord& other, level::ObjectRecord& record) const;

    std::string m_name;
    HeightDelta m_heights;
    SharedSlots m_slots;           // the changed slots
    std::uint16_t m_slotCount = 0; // how many
    std::uint16_t m_setBytes = 0;  // the sets this step made
    Fields m_kept{};               // the kept fields' places, ascending
    std::uint8_t m_fieldCount = 0; // how many fields are kept
    std::array<std::array<Column, 2>, level::ObjectRecord::FieldCount> m_columns{}; // kept field's, before and after
    std::vector<std::uint8_t> m_fieldValues;                                        // the listed columns' values
    std::vector<ExtraChange> m_extras;
    std::unique_ptr<HeaderChange> m_header;
    KeptSelection m_selectionBefore;
    KeptSelection m_selectionAfter;
};

} // namespace tervale::history
