// objects: many objects of a level at once. The filters --kind, --owner and
// --box pick the objects; list shows them, the other actions change them and
// save the level. LEVEL is a level's path without extension.
#include <cmath>
#include <iostream>
#include <memory>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "CliHost.h"
#include "CliSession.h"
#include "Commands.h"
#include "ObjectText.h"
#include "TerminalText.h"
#include "editors/ObjectEditorModel.h"
#include "editors/ObjectSelection.h"
#include "level/PositionText.h"

namespace tervale::cli {
namespace {

using editors::SelectionResult;

// Filters and the offset are kept as the typed text and are parsed when the command runs. The
// optional fields tell an option that was not given from one given with an empty value.
struct ObjectsOptions {
    std::string level;
    std::string action;
    std::string owner; // the new owner of set-owner
    std::optional<std::string> kind;
    // Picks objects by their present owner. It is separate from the owner field above, so
    // "set-owner R --owner B" gives the blue objects to red.
    std::optional<std::string> ownerFilter;
    std::optional<std::string> box;
    std::optional<std::string> by;
    std::optional<std::string> catalogue;
    bool json = false;
};

// Serves both the --owner filter and the owner after set-owner; option is only the name to put in
// the message.
std::uint8_t OwnerOrFail(const std::string& option, const std::string& text)
{
    // Just one character is accepted, so an empty text or a word such as "Red" is a usage error
    // even though its first letter would match.
    const std::optional<std::uint8_t> owner =
        text.size() == 1 ? editors::OwnerFromLetter(text[0]) : std::optional<std::uint8_t>{};
    if (!owner) {
        FailUsage(option + " takes one of the letters B, R, Y, G and N (blue, red, yellow, green, nature), not '" +
                  text + "'");
    }
    return *owner;
}

// A filter that was not given stays unset in the result. Bad owner letters or box numbers end the
// command here, before a level is loaded.
editors::ObjectFilter FilterOf(const ObjectsOptions& options)
{
    editors::ObjectFilter filter;
    filter.Kind = options.kind;
    if (options.ownerFilter) {
        filter.Owner = OwnerOrFail("--owner", *options.ownerFilter);
    }
    if (options.box) {
        // Exactly four numbers are asked for, each from 1 to the map size, so box[0] to box[3]
        // exist below. They are passed on in the order typed: X1, Y1, X2, Y2.
        const std::vector<int> box = WholeNumbersOrFail("--box", *options.box, 4, 1, level::HeightMap::Size);
        filter.Box = editors::CellBox{box[0], box[1], box[2], box[3]};
    }
    return filter;
}

void PrintList(const Session& session, const editors::SlotSet& slots, bool json)
{
    const level::ObjectCatalogue& catalogue = session.state.Catalogue;
    nlohmann::ordered_json list = nlohmann::ordered_json::array();
    for (const int slot : slots.Slots()) {
        const level::ObjectRecord& record = session.state.Level.Objects.Record(slot);
        if (json) {
            nlohmann::ordered_json entry;
            entry["slot"] = slot;
            entry["kind"] = KindJson(catalogue, record);
            entry["unitId1"] = record.UnitId1;
            entry["unitId2"] = record.UnitId2;
            entry["owner"] = OwnerText(record.Player);
            entry["x"] = record.PosX;
            entry["y"] = record.PosY;
            // The whole cell that holds the object, counted from 1, while "at" keeps the half. A
            // PosX of 23 gives cell 12 here and 12.5 in "at".
            entry["cell"] = {record.PosX / 2 + 1, record.PosY / 2 + 1};
            entry["at"] = PlaceJson(record);
            entry["direction"] = record.Direction;
            list.push_back(entry);
            continue;
        }
        // Tabs separate the columns. The kind's name may come from a catalogue file, so it is
        // escaped before it reaches the terminal.
        std::cout << slot << '\t' << TerminalText(KindText(catalogue, record)) << '\t' << OwnerText(record.Player)
                  << "\tat " << PlaceText(record) << '\n';
    }
    // JSON is printed once, after the loop, so that no match still gives a valid empty array. The
    // count line belongs to the text form only.
    if (json) {
        std::cout << JsonText(list);
    } else {
        const int count = slots.Count();
        std::cout << count << (count == 1 ? " object\n" : " objects\n");
    }
}

// --by DX,DY: a move in cells, each a whole or half number, as position units
// (two to a cell); a usage error otherwise.
std::vector<int> OffsetOrFail(const std::string& text)
{
    constexpr int Largest = 255; // the most a position can change
    std::vector<int> units;
    for (const std::string_view part : CommaParts(text)) {
        const std::optional<double> cells = StrictFiniteNumber(part);
        // Doubling turns cells into position units, and the result must be whole: 1.5 gives 3 and
        // passes, 1.25 gives 2.5 and fails. The size test comes first: 127.5 gives 255 and is
        // allowed, 128 gives 256 and is not.
        if (!cells || std::abs(*cells) * 2 > Largest || std::trunc(*cells * 2) != *cells * 2) {
            // Leaving the loop early is how a bad part is reported, because the number of units
            // then no longer matches the number of parts.
            break;
        }
        units.push_back(static_cast<int>(*cells * 2));
    }
    // Both counts are needed. For "1,2,x" the loop stops with two good units, and only the count
    // of parts shows that a third was typed.
    if (units.size() != 2 || CommaParts(text).size() != 2) {
        FailUsage("--by takes DX,DY in cells, each a whole or half number from -127.5 to 127.5, not '" +
                  TerminalText(text) + "'");
    }
    return units;
}

// A paste's message in the words of a copy made in place.
std::string CopyMessage(const SelectionResult& pasted, const std::vector<int>& by)
{
    // The offset is read only for a paste that was not refused. It is in position units, two to a
    // cell, as OffsetOrFail returns it.
    if (!pasted.Refused) {
        return "Copied " + std::to_string(pasted.Count) + (pasted.Count == 1 ? " object" : " objects") + " by (" +
               level::OffsetText(by[0]) + ", " + level::OffsetText(by[1]) + ")";
    }
    std::string message = pasted.Message;
    // Replaces the first match of each word, with case counting. A message with neither word
    // passes through unchanged.
    for (const auto& [from, to] : {std::pair<std::string, std::string>{"Pasting", "Copying"}, {"pasted", "copied"}}) {
        if (const std::size_t at = message.find(from); at != std::string::npos) {
            message.replace(at, from.size(), to);
        }
    }
    return message;
}

// Works in stages: check the arguments, load, find the objects, change them, then save. Everything
// that can be judged from the arguments alone is judged first, so a usage error touches no file.
void RunObjects(const ObjectsOptions& options)
{
    const bool list = options.action == "list";
    const bool offset = options.action == "move" || options.action == "copy";
    if (options.json && !list) {
        FailUsage("--json goes with list only");
    }
    // Unequal in two cases, which the message tells apart: move or copy without --by, and --by
    // with another action.
    if (offset != options.by.has_value()) {
        FailUsage(offset ? options.action + " needs --by DX,DY" : "--by goes with move and copy only");
    }
    // Equal also in two cases: set-owner without an owner, and an owner after some other action.
    // An owner typed as an empty text counts as missing.
    if ((options.action == "set-owner") == options.owner.empty()) {
        FailUsage(options.owner.empty() ? "set-owner needs the new owner: B, R, Y, G or N"
                                        : "only set-owner takes an owner after the action");
    }
    const editors::ObjectFilter filter = FilterOf(options);
    const std::vector<int> by = offset ? OffsetOrFail(*options.by) : std::vector<int>{};
    // The 0 only fills the variable for actions that take no owner; it is passed on by set-owner
    // alone, which cannot get here without one.
    const std::uint8_t owner = options.owner.empty() ? 0 : OwnerOrFail("set-owner", options.owner);

    Session session;
    // Must come before FindObjects, which is given the catalogue to match the --kind filter
    // against.
    LoadCatalogueOrFail(session.state.Catalogue, options.catalogue);
    // Listing only reads, so it takes no hold and also loads without drawing.
    if (!list) {
        HoldForSaving(session, options.level);
    }
    LoadLevelOrFail(session, options.level, !list);
    const SelectionResult found = editors::FindObjects(session.state.Level.Objects, session.state.Catalogue, filter);
    // A refused search ends the command before any action could run on its slots.
    if (found.Refused) {
        Fail(found.Message);
    }
    if (list) {
        PrintList(session, found.Placed, options.json);
        return;
    }
    shell::ProgramState& state = session.state;
    SelectionResult result;
    if (options.action == "delete") {
        result = editors::DeleteObjects(state, found.Placed);
    } else if (options.action == "move") {
        result = editors::MoveObjects(state, found.Placed, by[0], by[1]);
    } else if (options.action == "set-owner") {
        // The owner was turned from a letter into a player value before the level was loaded.
        result = editors::ChangeOwner(state, found.Placed, owner);
    } else {
        // The last branch is copy, since the ACTION check admits five names and the other four are
        // handled above. The objects found are copied and pasted straight back at the offset.
        result = editors::PasteObjects(state, editors::CopyObjects(state.Level.Objects, found.Placed), by[0], by[1]);
        result.Message = CopyMessage(result, by);
    }
    // The refusal is reported before the save, so the level files keep their old contents.
    if (result.Refused) {
        Fail(result.Message);
    }
    // An action that is neither refused nor done leaves the files unwritten, yet its message is
    // still printed below.
    if (result.Done) {
        // Drawn anew before the save, as the editor would show the changed level.
        CliHost(state, session.image, false, true).RedrawMap();
        SaveLevelOrFail(session, options.level);
    }
    std::cout << result.Message << '\n';
}

} // namespace

void AddObjectCommands(CLI::App& app)
{
    // Shared with the callback, which runs after this function has returned.
    auto options = std::make_shared<ObjectsOptions>();
    auto* objects = app.add_subcommand(
        "objects", "List, delete, move, give to another owner or copy the objects the filters pick; save the level");
    AddLevelArgument(*objects, options->level);
    // The action names here are compared as texts in RunObjects, where an unmatched one would be
    // treated as copy. A new action needs a branch there as well as a place in this list.
    objects->add_option("ACTION", options->action, "list, delete, move, set-owner or copy")
        ->required()
        ->check(CLI::IsMember({"list", "delete", "move", "set-owner", "copy"}));
    // Not marked as required, because only set-owner needs it; RunObjects checks that the two go
    // together.
    objects->add_option("OWNER", options->owner, "The new owner of set-owner: B, R, Y, G or N");
    objects->add_option("--kind", options->kind,
                        "A catalogue name (\"Blue Warrior\") or a kind of every owner (\"Warrior\")");
    objects->add_option("--owner", options->ownerFilter, "Objects of one owner: B, R, Y, G or N");
    objects->add_option("--box", options->box, "Objects in the cells X1,Y1 to X2,Y2 (1..128, corners included)");
    objects->add_option("--by", options->by, "move and copy: DX,DY in cells, halves allowed (1.5,-2)");
    objects->add_option("--catalogue", options->catalogue, "Read the kinds' names from this catalogue file");
    objects->add_flag("--json", options->json, "list: print JSON");
    objects->callback([options] { RunObjects(*options); });
}

} // namespace tervale::cli
