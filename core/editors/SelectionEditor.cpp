/*
 * Carries out the editor's work on several objects at once, over a selection that the map state
 * holds either as one slot number or as a set. Operations that change the level read the selection
 * through Current and run inside AsStep, which brackets them as a history step and reports the
 * result. New selections go through Hold, which drops free slots and picks the form. Copied
 * records stay in the editor itself, so a paste does not depend on the originals still being in
 * the level.
 */
#include "editors/SelectionEditor.h"

#include <algorithm>
#include <optional>

#include "editors/ObjectEditorModel.h"

namespace tervale::editors {
namespace {

constexpr int MaxPosition = 255;

// The offset along one axis that takes the middle of low..high to target,
// held so that low..high stays within 0..255.
int OffsetTo(int target, int low, int high)
{
    // Copies spanning 10..20 with target 3 have their middle at 15, so the offset would be -12;
    // the clamp makes it -10 and the span lands on 0..10. The limits are in order as long as low
    // and high lie within 0..255.
    const int offset = target - (low + high) / 2;
    return std::clamp(offset, -low, MaxPosition - high);
}

} // namespace

// Gives a copy, so Select and Toggle can alter it freely; the map state changes only when they
// pass it to Hold.
SlotSet SelectionEditor::Current() const
{
    SlotSet chosen = m_state.Map.SelectedObjects;
    if (chosen.Empty()) {
        chosen.Add(m_state.Map.SelectedObject);
    }
    return chosen;
}

int SelectionEditor::CurrentCount() const
{
    // Current may contain free slots, so its size alone would count too many.
    int count = 0;
    for (const int slot : Current().Slots()) {
        count += m_state.Level.Objects.Record(slot).IsFree() ? 0 : 1;
    }
    return count;
}

GroupFields SelectionEditor::Group() const
{
    GroupFields group;
    std::optional<std::uint8_t> owner;
    std::optional<std::uint8_t> direction;
    bool sameOwner = true;
    bool sameDirection = true;
    for (const int slot : m_state.Map.SelectedObjects.Slots()) {
        const level::ObjectRecord& record = m_state.Level.Objects.Record(slot);
        if (record.IsFree()) {
            continue;
        }
        ++group.Count;
        // Each record is compared with the one before it, and the flag cannot return to true:
        // owners 0, 1, 1 clear it at the second record and the third leaves it cleared.
        sameOwner = sameOwner && (!owner || *owner == record.Player);
        sameDirection = sameDirection && (!direction || *direction == record.Direction);
        owner = record.Player;
        direction = record.Direction;
    }
    // A stored value beyond the list becomes NoPosition instead of a bad index. The length of
    // OwnerNames limits facings too, so this relies on both lists being equally long.
    const auto position = [](std::uint8_t value) { return value < OwnerNames.size() ? int{value} : NoPosition; };
    if (owner && sameOwner) {
        group.OwnerIndex = position(level::PlayerToListIndex(*owner));
    }
    if (direction && sameDirection) {
        group.DirectionIndex = position(*direction);
    }
    return group;
}

void SelectionEditor::Hold(SlotSet chosen)
{
    // Only used slots are held: a paste undone or a delete leaves none behind.
    for (const int slot : chosen.Slots()) {
        if (m_state.Level.Objects.Record(slot).IsFree()) {
            chosen.Remove(slot);
        }
    }
    mapview::MapState& map = m_state.Map;
    // One form is always cleared when the other is written, so the two never disagree. An empty
    // selection takes the second branch and leaves slot 0 and an empty set.
    if (chosen.Count() == 1) {
        map.SelectedObject = chosen.Slots().front();
        map.SelectedObjects.Clear();
    } else {
        map.SelectedObject = 0;
        map.SelectedObjects = chosen;
    }
}

void SelectionEditor::ShowCount()
{
    const int count = CurrentCount();
    m_host.SetStatusText(std::to_string(count) + (count == 1 ? " object selected" : " objects selected"));
}

SelectionResult SelectionEditor::Select(const ObjectFilter& filter, SelectMode mode)
{
    SelectionResult found = FindObjects(m_state.Level.Objects, m_state.Catalogue, filter);
    if (found.Refused) {
        m_host.SetStatusText(found.Message); // an unknown kind changes nothing
        return found;
    }
    // Starting from Current lets a single selected object take part: with slot 5 selected, adding
    // slot 9 gives the set 5 and 9.
    SlotSet chosen = Current();
    CombineSelection(chosen, found.Placed, mode);
    Hold(chosen);
    ShowCount();
    m_host.RedrawMap();
    return found;
}

void SelectionEditor::SelectBox(const CellBox& box, SelectMode mode)
{
    Select(ObjectFilter{.Kind = std::nullopt, .Owner = std::nullopt, .Box = box}, mode);
}

void SelectionEditor::SelectAll()
{
    // A filter without conditions turns no used slot down.
    Select(ObjectFilter{}, SelectMode::Replace);
}

void SelectionEditor::ClearSelection()
{
    Hold(SlotSet{});
    m_host.RedrawMap();
}

void SelectionEditor::Toggle(int slot)
{
    if (slot == 0) {
        return;
    }
    SlotSet chosen = Current();
    chosen.Toggle(slot);
    Hold(chosen);
    ShowCount();
    m_host.RedrawMap();
}

template <typename Operation>
SelectionResult SelectionEditor::AsStep(const char* name, Operation operation)
{
    if (m_history != nullptr) {
        m_history->Begin(name, history::Parts::Objects);
    }
    SelectionResult result = operation();
    if (m_history != nullptr) {
        m_history->End();
    }
    m_host.SetStatusText(result.Message);
    m_host.RedrawMap();
    return result;
}

SelectionResult SelectionEditor::Move(int dx, int dy)
{
    return AsStep("Move objects", [&] { return MoveObjects(m_state, Current(), dx, dy); });
}

SelectionResult SelectionEditor::Delete()
{
    // The selection is emptied only after DeleteObjects has read it through Current; the other way
    // round there would be nothing to delete.
    return AsStep("Delete objects", [&] {
        SelectionResult result = DeleteObjects(m_state, Current());
        m_state.Map.SelectedObject = 0;
        m_state.Map.SelectedObjects.Clear();
        return result;
    });
}

SelectionResult SelectionEditor::SetOwner(std::uint8_t owner)
{
    return AsStep("Change owner", [&] { return ChangeOwner(m_state, Current(), owner); });
}

SelectionResult SelectionEditor::SetDirection(std::uint8_t direction)
{
    return AsStep("Change facing", [&] { return ChangeDirection(m_state, Current(), direction); });
}

int SelectionEditor::Copy()
{
    // Replaces the earlier copy even when no used object is selected, and HasCopy is false from
    // then on.
    m_copied = CopyObjects(m_state.Level.Objects, Current());
    const int count = static_cast<int>(m_copied.size());
    m_host.SetStatusText("Copied " + std::to_string(count) + (count == 1 ? " object" : " objects"));
    return count;
}

SelectionResult SelectionEditor::PasteAt(int x, int y)
{
    // Paste reports the empty case. The extremes below are dereferenced, which needs at least one
    // record.
    if (m_copied.empty()) {
        return Paste(0, 0);
    }
    const auto [left, right] = std::minmax_element(m_copied.begin(), m_copied.end(),
                                                   [](const auto& a, const auto& b) { return a.PosX < b.PosX; });
    const auto [top, bottom] = std::minmax_element(m_copied.begin(), m_copied.end(),
                                                   [](const auto& a, const auto& b) { return a.PosY < b.PosY; });
    // One offset per axis serves the whole group, so the objects keep their arrangement. Both are
    // already clamped to the map, which leaves too few free slots as the reason a paste can still
    // be refused.
    return Paste(OffsetTo(x, left->PosX, right->PosX), OffsetTo(y, top->PosY, bottom->PosY));
}

SelectionResult SelectionEditor::Paste(int dx, int dy)
{
    // Tested ahead of AsStep so that an empty paste opens no history step.
    if (m_copied.empty()) {
        SelectionResult result;
        result.Message = "Nothing to paste: copy objects first";
        m_host.SetStatusText(result.Message);
        return result;
    }
    return AsStep("Paste objects", [&] {
        SelectionResult result = PasteObjects(m_state, m_copied, dx, dy);
        // A refused paste leaves the earlier selection held.
        if (result.Done) {
            Hold(result.Placed);
        }
        return result;
    });
}

} // namespace tervale::editors
