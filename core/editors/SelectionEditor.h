#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "editors/ObjectSelection.h"
#include "history/History.h"
#include "shell/Host.h"
#include "shell/ProgramState.h"

namespace tervale::editors {

// What the object editor shows for objects selected together: how many, and
// the owner and facing list positions they share (NoPosition when they differ).
struct GroupFields {
    int Count = 0;
    int OwnerIndex = -1;
    int DirectionIndex = -1;
};

// Many objects at once in the editor: the selection held in the map state,
// the operations on it, each one undo step, and the copied objects.
//
// The objects an operation acts on are those selected together, or the one
// selected object when none are. A selection of exactly one object is held as
// the selected object, so the object editor shows it as it always has.
// Every change ends with the result in the status bar and a redraw.
class SelectionEditor {
public:
    // Without a history the operations make no undo steps (the command line).
    SelectionEditor(shell::ProgramState& state, shell::Host& host, history::History* history = nullptr)
        : m_state(state), m_host(host), m_history(history)
    {
    }

    // The slots the operations act on (used or not).
    SlotSet Current() const;
    int CurrentCount() const;
    // The objects selected together as the object editor shows them; a
    // Count of 0 when none are (one object alone is the selected object).
    GroupFields Group() const;

    // Combines what is found with the current selection.
    SelectionResult Select(const ObjectFilter& filter, SelectMode mode);
    void SelectBox(const CellBox& box, SelectMode mode);
    void SelectAll();
    void ClearSelection();
    // Ctrl + click: adds the object to the selection or takes it out.
    void Toggle(int slot);

    SelectionResult Move(int dx, int dy);
    SelectionResult Delete();
    SelectionResult SetOwner(std::uint8_t owner);
    SelectionResult SetDirection(std::uint8_t direction);

    // Copying changes nothing in the level; pasting places the copied
    // objects moved by (dx, dy) and selects them.
    int Copy();
    bool HasCopy() const { return !m_copied.empty(); }
    const std::vector<level::ObjectRecord>& Copied() const { return m_copied; }
    // Paste at a position: the offset that takes the copied objects' middle
    // to (x, y), moved back as little as it takes to keep them all on the map.
    SelectionResult PasteAt(int x, int y);
    SelectionResult Paste(int dx, int dy);

private:
    // Holds the used slots among these as the selection: one as the selected
    // object, more as the set.
    void Hold(SlotSet chosen);
    // "N objects selected" in the status bar.
    void ShowCount();
    template <typename Operation>
    SelectionResult AsStep(const char* name, Operation operation);

    shell::ProgramState& m_state;
    shell::Host& m_host;
    history::History* m_history;
    std::vector<level::ObjectRecord> m_copied;
};

} // namespace tervale::editors
