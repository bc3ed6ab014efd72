#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "level/ObjectCatalogue.h"
#include "level/ObjectTable.h"
#include "mapview/SlotSet.h"
#include "shell/ProgramState.h"

namespace tervale::editors {

using mapview::SlotSet;

// A rectangle of map cells (1..128), corners included, given in either order.
// An object lies in it when its cell (PosX \ 2 + 1, PosY \ 2 + 1) does.
struct CellBox {
    int X1 = 1;
    int Y1 = 1;
    int X2 = 1;
    int Y2 = 1;
};

// Which objects a selection by filter takes: every condition given holds.
struct ObjectFilter {
    // A catalogue name ("Blue Warrior") or a kind's name without its owner
    // ("Warrior", every owner's), compared without regard to case.
    std::optional<std::string> Kind;
    std::optional<std::uint8_t> Owner; // as a record stores it: 0..3, or 255 for Nature
    std::optional<CellBox> Box;
};

// How a selection found by a filter, a box or a click combines with the one held.
enum class SelectMode { Replace, Add, Remove, Toggle };

// What an operation on selected objects came to.
struct SelectionResult {
    bool Done = false;    // the level changed
    bool Refused = false; // it could not be done as a whole (or the filter names no kind)
    int Count = 0;        // objects touched (or found, for a selection)
    int Kept = 0;         // objects an owner change left as they were
    int SlotsNeeded = 0;  // for a paste or copy that did not fit
    SlotSet Placed;       // the new objects of a paste or copy
    std::string Message;  // for the status bar, or why nothing changed
};

// The name of a catalogue entry without its owner's colour ("Warrior" for
// "Blue Warrior"); a Nature entry's name, or one without the prefix, whole.
std::string BaseKindName(const level::CatalogueEntry& entry);

// The names a kind filter takes, for choosing from: every catalogue name and
// every base kind name, sorted, each once.
std::vector<std::string> KindNames(const level::ObjectCatalogue& catalogue);

// The owner a letter B, R, Y, G or N (either case) stands for, as a record stores it.
std::optional<std::uint8_t> OwnerFromLetter(char letter);

// The used slots the filter takes; nothing and a message naming the kind when
// the catalogue has no kind of that name.
SelectionResult FindObjects(const level::ObjectTable& objects, const level::ObjectCatalogue& catalogue,
                            const ObjectFilter& filter);

// Combines what was found with the selection held.
void CombineSelection(SlotSet& selection, const SlotSet& found, SelectMode mode);

// The operations below act on the used slots of the set, change the level in
// place and mark the cells under the old markers for repainting; they change
// nothing and say why when they cannot be done as a whole.

// Moves every object by (dx, dy) position units; refused when any would end
// outside 0..255. The message gives the move in cells ("by (1, -0.5)").
SelectionResult MoveObjects(shell::ProgramState& state, const SlotSet& chosen, int dx, int dy);

// Empties the slots as the object editor's Delete does, keeping Field7 and Direction.
SelectionResult DeleteObjects(shell::ProgramState& state, const SlotSet& chosen);

// Gives the objects a new owner (a record's value: 0..3 or 255). A kind the
// catalogue names per owner becomes the new owner's kind of the same base
// name ("Blue Warrior" becomes "Red Warrior", with that entry's kinds); a kind
// it names but not for the new owner (a tree for Red) is kept as it was and
// counted; a kind it does not know gets the new owner as it stands.
SelectionResult ChangeOwner(shell::ProgramState& state, const SlotSet& chosen, std::uint8_t owner);

// Gives every object the facing (0..4).
SelectionResult ChangeDirection(shell::ProgramState& state, const SlotSet& chosen, std::uint8_t direction);

// The used records of the set in slot order, every byte, for pasting later.
std::vector<level::ObjectRecord> CopyObjects(const level::ObjectTable& objects, const SlotSet& chosen);

// Places the records moved by (dx, dy) in the lowest free slots, in order;
// refused when any would end outside 0..255 or when fewer slots are free than
// records given (the message says how many are needed).
SelectionResult PasteObjects(shell::ProgramState& state, const std::vector<level::ObjectRecord>& records, int dx,
                             int dy);

} // namespace tervale::editors
