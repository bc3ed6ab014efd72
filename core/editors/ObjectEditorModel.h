#pragma once

#include <array>
#include <string>

#include "level/ObjectRecord.h"
#include "mapview/ObjectEditorLink.h"
#include "shell/Host.h"
#include "shell/ProgramState.h"

namespace tervale::editors {

// The texts of the owner list and of the facing list, at positions 0..4. The
// facing order is the order of the Direction values, not the compass order.
inline constexpr std::array<const char*, 5> OwnerNames{"Blue", "Red", "Yellow", "Green", "Nature"};
inline constexpr std::array<const char*, 5> DirectionNames{"None", "South", "West", "East", "North"};
// A list position that shows no item.
inline constexpr int NoPosition = -1;

// What the object editor's controls hold. The window binds its widgets to
// these values: it writes the user's edits here and shows them after every
// operation.
struct ObjectEditorFields {
    std::string UnitIdText;          // the "UnitID:" box, for UnitId1
    std::string UnitId2Text;         // the "UnitID2:" box, for UnitId2
    int OwnerIndex = NoPosition;     // position in OwnerNames
    int DirectionIndex = NoPosition; // position in DirectionNames
    int QuickPickIndex = NoPosition; // catalogue index shown in the quick-pick list
    bool Enabled = false;            // every control but create; true exactly while an object is selected
};

// The object editor without its window: shows the selected object
// (SelectedObject of the map state) in its fields and writes them back,
// applies catalogue kinds, creates and deletes objects, all in place in the
// level's object table. The map window reaches it through ObjectEditorLink.
class ObjectEditorModel final : public mapview::ObjectEditorLink {
public:
    ObjectEditorModel(shell::ProgramState& state, shell::Host& host) : m_state(state), m_host(host) {}

    ObjectEditorFields& Fields() { return m_fields; }
    const ObjectEditorFields& Fields() const { return m_fields; }

    // Enables the fields and shows the selected object in them, or empties
    // and disables them when nothing is selected. Every catalogue entry that names the
    // object is chosen in the quick-pick list in turn (each choice applies it
    // again, with a redraw), so the last stays shown; with none, the list
    // stays where it was. A Direction of 0 becomes 1 (South) in the record.
    void UpdateInfo() override;
    // Save: writes both kinds, the owner and the facing into the selected
    // object, then shows the catalogue entries that name it as UpdateInfo
    // does. Without a selection nothing changes, and the status bar says so. A kind text that is not a
    // number 0..255 is refused with a message, and the object stays as it was.
    // No redraw of its own.
    void Command1_Click() override;
    // The owner list chose OwnerIndex: the quick-pick list shows the
    // catalogue's name for the kind in the boxes with that owner (no item
    // when the catalogue has none). The object changes only when saved.
    void OwnerChanged();
    // The quick-pick list chose the catalogue entry at QuickPickIndex: lets
    // pending events run, shows the entry's kinds and owner, writes them into
    // the selected object at once (facing and position untouched) and redraws.
    void cmbFast_Click();
    // A new Nature "Tree1" facing South in the middle of the map, in the lowest
    // free slot, which becomes the selection; nothing when no slot is free.
    void cmdCreate_Click();
    // Empties the selected slot, keeping its Field7 and Direction, selects
    // nothing (the fields empty) and repaints the map. There is no question first.
    void cmdDelete_Click();
    // A new facing is saved at once.
    void lstDirection_Change() { Command1_Click(); }

private:
    level::ObjectRecord* SelectedRecord();
    // Empty, disabled fields: nothing is selected.
    void ShowNothing();
    // Chooses, first to last, every catalogue entry that names the selected object.
    void ChooseMatchingEntries();

    shell::ProgramState& m_state;
    shell::Host& m_host;
    ObjectEditorFields m_fields;
};

} // namespace tervale::editors
