#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "LevelSession.h"
#include "editors/ObjectSelection.h"
#include "editors/SelectionEditor.h"
#include "history/History.h"

namespace tervale::editors {
namespace {

using level::ObjectRecord;
using level::Player;

SlotSet SetOf(std::initializer_list<int> slots)
{
    SlotSet set;
    for (const int slot : slots) {
        set.Add(slot);
    }
    return set;
}

class ObjectSelectionTest : public ::testing::Test {
protected:
    ObjectSelectionTest()
    {
        state.Catalogue.BuildDefaultCatalogue();
        state.Catalogue.SortCatalogue();
    }

    ObjectRecord& Record(int slot) { return state.Level.Objects.Record(slot); }
    ObjectRecord& Place(int slot, std::uint8_t id1, std::uint8_t id2, std::uint8_t player, int x, int y)
    {
        Record(slot) = ObjectRecord{.UnitId1 = id1,
                                    .UnitId2 = id2,
                                    .Player = player,
                                    .PosY = static_cast<std::uint8_t>(y),
                                    .PosX = static_cast<std::uint8_t>(x)};
        return Record(slot);
    }
    const level::CatalogueEntry& Entry(const std::string& name) const
    {
        for (const level::CatalogueEntry& entry : state.Catalogue.Entries()) {
            if (entry.Name == name) {
                return entry;
            }
        }
        throw std::runtime_error("no entry " + name);
    }
    ObjectRecord& PlaceKind(int slot, const std::string& name, int x, int y)
    {
        const level::CatalogueEntry& entry = Entry(name);
        return Place(slot, entry.UnitId1, entry.UnitId2, level::ListIndexToPlayer(entry.UnitPlayer), x, y);
    }
    std::vector<int> Found(const ObjectFilter& filter) const
    {
        const SelectionResult result = FindObjects(state.Level.Objects, state.Catalogue, filter);
        EXPECT_FALSE(result.Refused) << result.Message;
        return result.Placed.Slots();
    }

    test::LevelSession session;
    shell::ProgramState& state = session.state;
    test::RecordingHost& host = session.host;
};

// Positions 0 and 1 lie in cell 1, 254 and 255 in cell 128: boxes touching the
// map's edges take them, whichever corners they are given by.
TEST_F(ObjectSelectionTest, BoxesTakeObjectsByTheirCellUpToTheMapsEdges)
{
    Place(1, 2, 1, 0, 0, 0);
    Place(2, 2, 1, 0, 1, 1);
    Place(3, 2, 1, 0, 255, 255);
    Place(4, 2, 1, 0, 254, 0);
    Place(5, 2, 1, 0, 2, 2);     // cell 2
    Place(6, 2, 1, 0, 253, 253); // cell 127
    Record(7).Field7 = 5;        // a free slot in cell 1 is no object
    const struct {
        CellBox box;
        std::vector<int> slots;
    } cases[] = {
        {{1, 1, 1, 1}, {1, 2}},
        {{128, 128, 128, 128}, {3}},
        {{128, 1, 128, 1}, {4}},
        {{1, 1, 128, 128}, {1, 2, 3, 4, 5, 6}},
        {{128, 128, 1, 1}, {1, 2, 3, 4, 5, 6}},
        {{127, 127, 128, 128}, {3, 6}},
        {{2, 2, 127, 127}, {5, 6}},
        {{-5, -5, 1, 300}, {1, 2}}, // a box dragged past the edges
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Found({.Kind = std::nullopt, .Owner = std::nullopt, .Box = c.box}), c.slots)
            << c.box.X1 << "," << c.box.Y1 << " - " << c.box.X2 << "," << c.box.Y2;
    }
}

TEST_F(ObjectSelectionTest, KindsByCatalogueNameOrBaseNameAndOwnersCombine)
{
    PlaceKind(1, "Blue Warrior", 10, 10);
    PlaceKind(2, "Red Warrior", 10, 10);
    PlaceKind(3, "Red Shaman", 10, 10);
    PlaceKind(4, "Tree1", 200, 200);
    Place(5, 3, 1, 4, 10, 10);  // owner 4 is nobody's: no catalogue kind names it
    Place(6, 99, 9, 1, 10, 10); // a kind the catalogue does not know
    const struct {
        std::optional<std::string> kind;
        std::optional<std::uint8_t> owner;
        std::vector<int> slots;
    } cases[] = {
        {"Blue Warrior", std::nullopt, {1}}, {"warrior", std::nullopt, {1, 2}},      {"Warrior", Player::Red, {2}},
        {"Blue Warrior", Player::Red, {}},   {std::nullopt, Player::Red, {2, 3, 6}}, {"TREE1", Player::Nature, {4}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Found({.Kind = c.kind, .Owner = c.owner, .Box = std::nullopt}), c.slots)
            << c.kind.value_or("any") << " of " << static_cast<int>(c.owner.value_or(7));
    }
    const SelectionResult unknown =
        FindObjects(state.Level.Objects, state.Catalogue, {.Kind = "Dragon", .Owner = {}, .Box = {}});
    EXPECT_TRUE(unknown.Refused);
    EXPECT_NE(unknown.Message.find("\"Dragon\""), std::string::npos);
    EXPECT_EQ(KindNames(state.Catalogue).size(), 94U + 21U);
}

// A move is held to 0..255 as a whole: one object that would leave refuses it
// for all, with every byte as it was.
TEST_F(ObjectSelectionTest, AMoveThatWouldTakeOneObjectOffTheMapMovesNone)
{
    Place(1, 2, 1, 0, 0, 100);
    Place(2, 2, 1, 0, 128, 128);
    Place(3, 2, 1, 0, 100, 255);
    Record(5).PosX = 64; // no kind, but a position: not free, so it moves too
    Record(5).PosY = 150;
    const struct {
        int dx, dy;
        bool done;
    } cases[] = {
        {-1, 0, false},  {0, 1, false},    {127, 0, true},  {128, 0, false},
        {0, -100, true}, {0, -101, false}, {-2, -2, false}, {0, 0, false},
    };
    for (const auto& c : cases) {
        const level::ObjectTable before = state.Level.Objects;
        state.Map.VacatedMarkers.clear();
        const SelectionResult result = MoveObjects(state, SetOf({1, 2, 3, 4, 5}), c.dx, c.dy);
        EXPECT_EQ(result.Done, c.done) << c.dx << "," << c.dy << ": " << result.Message;
        EXPECT_EQ(result.Refused, !c.done && (c.dx != 0 || c.dy != 0)) << c.dx << "," << c.dy;
        if (result.Refused) {
            EXPECT_TRUE(state.Level.Objects == before) << c.dx << "," << c.dy;
            EXPECT_TRUE(state.Map.VacatedMarkers.empty()) << "no marker to erase, " << c.dx << "," << c.dy;
            continue;
        }
        if (!result.Done) {
            continue;
        }
        EXPECT_EQ(result.Count, 4);
        EXPECT_EQ(Record(1).PosX, before.Record(1).PosX + c.dx);
        EXPECT_EQ(Record(3).PosY, before.Record(3).PosY + c.dy);
        EXPECT_TRUE(Record(4).IsFree()); // a free slot in the set stays free
        state.Level.Objects = before;
    }
    const SelectionResult refused = MoveObjects(state, SetOf({1, 2, 3}), -1, 1);
    EXPECT_NE(refused.Message.find("would take 2 off the map (slot 1 first)"), std::string::npos) << refused.Message;
}

// Every kind the default catalogue has per owner becomes the same kind of any
// other owner; Nature has none of them, and a tree has no player's kind.
TEST_F(ObjectSelectionTest, OwnerChangesKeepTheBaseKindOfEveryPerOwnerKind)
{
    int checked = 0;
    for (const level::CatalogueEntry& entry : state.Catalogue.Entries()) {
        if (entry.UnitPlayer > 3) {
            continue;
        }
        for (const std::uint8_t owner :
             {std::uint8_t{0}, std::uint8_t{1}, std::uint8_t{2}, std::uint8_t{3}, std::uint8_t{255}}) {
            PlaceKind(1, entry.Name, 40, 40);
            const SelectionResult result = ChangeOwner(state, SetOf({1}), owner);
            if (owner == Player::Nature) {
                EXPECT_EQ(result.Kept, 1) << entry.Name;
                EXPECT_EQ(Record(1).Player, level::ListIndexToPlayer(entry.UnitPlayer)) << entry.Name;
                continue;
            }
            const std::optional<int> now = state.Catalogue.FindCatalogueEntry(Record(1));
            ASSERT_TRUE(now.has_value()) << entry.Name << " to " << int{owner};
            EXPECT_EQ(BaseKindName(state.Catalogue.Entry(*now)), BaseKindName(entry)) << entry.Name;
            EXPECT_EQ(Record(1).Player, owner) << entry.Name;
            ++checked;
        }
    }
    EXPECT_EQ(checked, 21 * 4 * 4);

    PlaceKind(1, "Tree1", 40, 40);
    Place(2, 99, 9, 0, 40, 40);
    PlaceKind(3, "Green Temple", 40, 40);
    const SelectionResult mixed = ChangeOwner(state, SetOf({1, 2, 3}), Player::Red);
    EXPECT_EQ(mixed.Count, 2);
    EXPECT_EQ(mixed.Kept, 1);
    EXPECT_EQ(Record(1).Player, Player::Nature);
    EXPECT_EQ(Record(2).Player, Player::Red); // nothing to go by: the owner as asked
    EXPECT_NE(mixed.Message.find("\"Tree1\""), std::string::npos) << mixed.Message;
}

// The new owner's kind is the one the catalogue names, even with other numbers.
TEST_F(ObjectSelectionTest, OwnerChangesTakeTheNewOwnersKindFromTheCatalogue)
{
    state.Catalogue.Clear();
    state.Catalogue.AddCatalogueEntry("Blue Guard", 3, 1, 0);
    state.Catalogue.AddCatalogueEntry("Red Guard", 30, 7, 1);
    Place(1, 3, 1, Player::Blue, 40, 40);
    EXPECT_TRUE(ChangeOwner(state, SetOf({1}), Player::Red).Done);
    EXPECT_EQ(Record(1).UnitId1, 30);
    EXPECT_EQ(Record(1).UnitId2, 7);
    EXPECT_EQ(Record(1).Player, Player::Red);
}

TEST_F(ObjectSelectionTest, PastesGoIntoTheLowestFreeSlotsOrNotAtAll)
{
    for (int slot = 1; slot <= level::ObjectTable::SlotCount; ++slot) {
        Place(slot, 2, 1, 1, 20, 20);
    }
    Record(10).ExtraData.fill(0x5A);
    Record(10).Field7 = 3;
    const std::vector<ObjectRecord> copied = CopyObjects(state.Level.Objects, SetOf({10, 11, 12}));
    for (const int slot : {500, 7}) {
        Record(slot) = ObjectRecord{};
    }
    const level::ObjectTable before = state.Level.Objects;
    const SelectionResult refused = PasteObjects(state, copied, 4, 0);
    EXPECT_TRUE(refused.Refused);
    EXPECT_EQ(refused.SlotsNeeded, 3);
    EXPECT_NE(refused.Message.find("needs 3 free object slots, but only 2"), std::string::npos) << refused.Message;
    EXPECT_TRUE(state.Level.Objects == before);

    Record(900) = ObjectRecord{};
    const SelectionResult pasted = PasteObjects(state, copied, 4, -20);
    ASSERT_TRUE(pasted.Done) << pasted.Message;
    EXPECT_EQ(pasted.Placed.Slots(), (std::vector<int>{7, 500, 900}));
    ObjectRecord expected = copied[0];
    expected.PosX = 24;
    expected.PosY = 0;
    EXPECT_EQ(Record(7), expected); // every byte copied, the position moved

    EXPECT_TRUE(PasteObjects(state, copied, 0, -21).Refused); // off the map
}

// Each operation of the editor is one undo step, and undoing it gives back
// every byte of the object table and the selection it started from.
TEST_F(ObjectSelectionTest, EachOperationIsOneStepThatUndoesToTheSameBytes)
{
    history::History history(state, host);
    SelectionEditor editor(state, host, &history);
    for (int slot = 1; slot <= 300; ++slot) {
        Place(slot, static_cast<std::uint8_t>(2 + slot % 7), 1, static_cast<std::uint8_t>(slot % 4),
              (slot * 37) % 200 + 20, (slot * 11) % 200 + 20)
            .ExtraData.fill(static_cast<std::uint8_t>(slot));
        Record(slot).Field7 = static_cast<std::uint8_t>(slot % 3);
    }
    Record(301).Direction = 4; // a free slot with leftovers
    history.Clear();
    const struct {
        const char* name;
        std::function<void()> operation;
    } cases[] = {
        {"move", [&] { editor.Move(6, -4); }},
        {"delete", [&] { editor.Delete(); }},
        {"owner", [&] { editor.SetOwner(Player::Yellow); }},
        {"facing", [&] { editor.SetDirection(3); }},
        {"paste",
         [&] {
             editor.Copy();
             editor.Paste(2, 2);
         }},
    };
    for (const auto& c : cases) {
        editor.SelectBox({10, 10, 80, 80}, SelectMode::Replace);
        ASSERT_GT(state.Map.SelectedObjects.Count(), 50) << c.name;
        const level::ObjectTable before = state.Level.Objects;
        const history::Selection selection = history::Selection::Of(state.Map);
        const std::size_t steps = history.UndoCount();
        c.operation();
        ASSERT_EQ(history.UndoCount(), steps + 1) << c.name;
        const level::ObjectTable after = state.Level.Objects;
        EXPECT_FALSE(after == before) << c.name;
        ASSERT_TRUE(history.Undo()) << c.name;
        EXPECT_TRUE(state.Level.Objects == before) << c.name;
        EXPECT_TRUE(history::Selection::Of(state.Map) == selection) << c.name;
        ASSERT_TRUE(history.Redo()) << c.name;
        EXPECT_TRUE(state.Level.Objects == after) << c.name;
        ASSERT_TRUE(history.Undo()) << c.name;
    }
}

// Steps keep only the fields they changed: a run of steps each changing other
// fields of the same objects, ExtraData among them, undoes and redoes through
// every state exactly.
TEST_F(ObjectSelectionTest, StepsChangingDifferentFieldsUndoAndRedoThroughEveryState)
{
    history::History history(state, host);
    SelectionEditor editor(state, host, &history);
    for (int slot = 1; slot <= 40; ++slot) {
        Place(slot, 2, 1, static_cast<std::uint8_t>(slot % 4), 20 + slot, 30 + slot).ExtraData.fill(1);
    }
    history.Clear();
    editor.SelectAll();
    std::vector<level::ObjectTable> states = {state.Level.Objects};
    const std::function<void()> steps[] = {
        [&] { editor.Move(3, -2); },
        [&] { editor.SetOwner(Player::Green); },
        [&] {
            // An edit of one object's ExtraData and position outside the selection's operations.
            history.Begin("Edit", history::Parts::Objects);
            Record(7).ExtraData[5] = 9;
            Record(7).PosXFine = 3;
            Record(12).ExtraData[45] = 2; // the last byte alone
            history.End();
        },
        [&] { editor.SetDirection(5); },
        [&] { editor.Move(-1, 4); },
        [&] {
            history.Begin("Number", history::Parts::Objects);
            for (int slot = 1; slot <= 40; ++slot) {
                Record(slot).Field7 = static_cast<std::uint8_t>(slot == 9 ? 255 : slot * 5);
            }
            history.End();
        },
        [&] {
            // Every object's Field7 one up, the highest wrapping round to 0.
            history.Begin("Count up", history::Parts::Objects);
            for (int slot = 1; slot <= 40; ++slot) {
                ++Record(slot).Field7;
            }
            history.End();
        },
        [&] {
            // Fine positions, all 0 before, each its own after; Field7 back to all one value.
            history.Begin("Nudge", history::Parts::Objects);
            for (int slot = 1; slot <= 40; ++slot) {
                Record(slot).PosXFine = static_cast<std::uint8_t>(slot * 7 % 11);
                Record(slot).Field7 = 4;
            }
            history.End();
        },
    };
    for (const auto& step : steps) {
        step();
        states.push_back(state.Level.Objects);
    }
    for (std::size_t k = states.size() - 1; k > 0; --k) {
        ASSERT_TRUE(history.Undo());
        EXPECT_TRUE(state.Level.Objects == states[k - 1]) << "undone to state " << k - 1;
    }
    for (std::size_t k = 1; k < states.size(); ++k) {
        ASSERT_TRUE(history.Redo());
        EXPECT_TRUE(state.Level.Objects == states[k]) << "redone to state " << k;
    }
}

// A move's step keeps only how far the objects went: undone after an edit
// made outside any step, and redone, it still gives exactly the positions
// before and after the move, as the step recorded them.
TEST_F(ObjectSelectionTest, AMoveUndoesAndRedoesExactlyAfterAnEditOutsideAnyStep)
{
    history::History history(state, host);
    SelectionEditor editor(state, host, &history);
    for (int slot = 1; slot <= 30; ++slot) {
        Place(slot, 2, 1, 0, 10 + slot * 7, 250 - slot * 8);
    }
    history.Clear();
    const level::ObjectTable before = state.Level.Objects;
    editor.SelectAll();
    ASSERT_TRUE(editor.Move(-5, 4).Done);
    const level::ObjectTable after = state.Level.Objects;
    Record(4).PosX = 99; // straight into the level, as no command does
    Record(5).PosY = 1;
    ASSERT_TRUE(history.Undo());
    EXPECT_TRUE(state.Level.Objects == before);
    ASSERT_TRUE(history.Redo());
    EXPECT_TRUE(state.Level.Objects == after);
}

// Steps share the sets of slots they keep with the step before them, so a
// run of moves of one selection keeps the set once; through selections that
// change between steps, and back to one seen before, undo and redo still give
// every step's selection exactly.
TEST_F(ObjectSelectionTest, StepsShareTheirSlotSetsAndStillRestoreEverySelection)
{
    history::History history(state, host);
    SelectionEditor editor(state, host, &history);
    for (int slot = 1; slot <= 60; ++slot) {
        Place(slot, 2, 1, 0, 40 + slot, 100 + slot % 9);
    }
    history.Clear();
    editor.SelectAll();
    ASSERT_TRUE(editor.Move(1, 0).Done);
    const std::size_t first = history.Bytes();
    EXPECT_LT(first, sizeof(history::Step) + 2 * sizeof(mapview::SlotSet)) << "the changed slots and the selection";
    ASSERT_TRUE(editor.Move(0, 1).Done);
    EXPECT_LE(history.Bytes() - first + sizeof(mapview::SlotSet), first) << "a further move keeps no set";

    // Each step's selection, then its operation; undone, a step gives back
    // the objects before it and the selection at its start.
    const struct {
        std::function<void()> select;
        std::function<void()> operate;
    } steps[] = {
        {[&] {
             editor.SelectBox({20, 45, 30, 60}, SelectMode::Replace);
         },
         [&] { editor.Move(2, 2); }},
        {[&] { editor.Toggle(5); }, [&] { editor.SetOwner(Player::Red); }},
        {[] {}, [&] { editor.Move(-1, 0); }},
        {[&] { editor.SelectAll(); }, [&] { editor.Move(0, -2); }},
        {[&] { editor.ClearSelection(); },
         [&] {
             history.Begin("Edit", history::Parts::Objects);
             Record(3).PosX = 77;
             history.End();
         }},
        {[&] { editor.SelectAll(); }, [&] { editor.Delete(); }},
    };
    std::vector<level::ObjectTable> objects = {state.Level.Objects};
    std::vector<history::Selection> atStart;
    std::vector<history::Selection> atEnd;
    for (const auto& step : steps) {
        step.select();
        atStart.push_back(history::Selection::Of(state.Map));
        const std::size_t count = history.UndoCount();
        step.operate();
        ASSERT_EQ(history.UndoCount(), count + 1);
        objects.push_back(state.Level.Objects);
        atEnd.push_back(history::Selection::Of(state.Map));
    }
    for (std::size_t k = atStart.size(); k > 0; --k) {
        ASSERT_TRUE(history.Undo());
        EXPECT_TRUE(state.Level.Objects == objects[k - 1]) << "undid step " << k;
        EXPECT_TRUE(history::Selection::Of(state.Map) == atStart[k - 1]) << "undid step " << k;
    }
    for (std::size_t k = 0; k < atEnd.size(); ++k) {
        ASSERT_TRUE(history.Redo());
        EXPECT_TRUE(state.Level.Objects == objects[k + 1]) << "redid step " << k + 1;
        EXPECT_TRUE(history::Selection::Of(state.Map) == atEnd[k]) << "redid step " << k + 1;
    }
}

// Moving or deleting many objects paints the ground back under their old
// markers: the picture is then what a fresh draw of the level shows, water's
// shades included, at the map's edges as in the middle.
TEST_F(ObjectSelectionTest, MovesAndDeletesLeaveThePictureAFreshDrawWouldShow)
{
    for (int x = 1; x <= 128; ++x) {
        for (int y = 1; y <= 128; ++y) {
            state.Level.Map.Heights(x, y) = static_cast<std::int16_t>((x * 13 + y * 7) % 90 - 20); // half water
        }
    }
    int slot = 1;
    for (const int x : {0, 1, 2, 3, 5, 8, 100, 127, 250, 253, 254, 255}) {
        for (const int y : {0, 1, 4, 7, 60, 201, 254, 255}) {
            Place(slot, 2, 1, static_cast<std::uint8_t>(slot % 4), x, y);
            ++slot;
        }
    }
    constexpr std::uint64_t seed = 77;
    state.Random.Seed(seed);
    host.RedrawMap();
    SelectionEditor editor(state, host);
    const struct {
        const char* name;
        std::function<SelectionResult()> operation;
    } cases[] = {
        // Positions 2..253 go to the picture's last pixels and back to its first.
        {"to the right and down", [&] { return editor.Move(2, 1); }},
        {"back", [&] { return editor.Move(-2, -1); }},
        {"by one unit", [&] { return editor.Move(1, 0); }},
        {"delete", [&] { return editor.Delete(); }},
    };
    for (const auto& c : cases) {
        editor.SelectBox({2, 1, 127, 64}, SelectMode::Replace);
        ASSERT_GT(state.Map.SelectedObjects.Count(), 20) << c.name;
        const SelectionResult result = c.operation();
        ASSERT_TRUE(result.Done && !result.Refused) << c.name << ": " << result.Message;
        test::LevelSession fresh;
        fresh.state.Level.Map = state.Level.Map;
        fresh.state.Level.Objects = state.Level.Objects;
        fresh.state.Map.SelectedObject = state.Map.SelectedObject;
        fresh.state.Map.SelectedObjects = state.Map.SelectedObjects;
        fresh.state.Random.Seed(seed);
        fresh.host.RedrawMap();
        EXPECT_TRUE(session.image.Pixels() == fresh.image.Pixels()) << c.name;
    }
}

TEST_F(ObjectSelectionTest, ASelectionOfOneIsTheSelectedObjectAndAllAreHighlighted)
{
    state.Level.Map.Fill(300);
    Place(1, 2, 1, Player::Red, 20, 30);
    Place(2, 2, 1, Player::Red, 60, 30);
    Place(3, 2, 1, Player::Red, 100, 30);
    host.RedrawMap();
    SelectionEditor editor(state, host);
    const auto centre = [&](int slot) {
        return session.image.Pixel(2 * Record(slot).PosX - 2, 2 * Record(slot).PosY - 2);
    };
    const mapview::Colour red = mapview::Rgb(255, 0, 0);
    const mapview::Colour white = mapview::Rgb(255, 255, 255);

    state.Map.SelectedObject = 1;
    editor.Toggle(3); // a click with Ctrl joins the object selected alone
    EXPECT_EQ(state.Map.SelectedObject, 0);
    EXPECT_EQ(state.Map.SelectedObjects.Slots(), (std::vector<int>{1, 3}));
    EXPECT_EQ(centre(1), white);
    EXPECT_EQ(centre(2), red);
    EXPECT_EQ(centre(3), white);

    editor.Toggle(1);
    EXPECT_EQ(state.Map.SelectedObject, 3);
    EXPECT_TRUE(state.Map.SelectedObjects.Empty());
    EXPECT_EQ(centre(1), red);
    EXPECT_EQ(centre(3), white);

    editor.SelectAll();
    EXPECT_EQ(state.Map.SelectedObjects.Count(), 3);
    EXPECT_EQ(host.statusTexts.back(), "3 objects selected");
    EXPECT_EQ(centre(2), white);
    editor.ClearSelection();
    EXPECT_EQ(state.Map.SelectedObject, 0);
    for (const int slot : {1, 2, 3}) {
        EXPECT_EQ(centre(slot), red) << slot;
    }
}

// Pasting at the pointer puts the copied group's middle there, held on the map.
TEST_F(ObjectSelectionTest, PasteAtKeepsTheGroupOnTheMapAndSelectsIt)
{
    Place(1, 2, 1, 0, 10, 10);
    Place(2, 2, 1, 0, 30, 50);
    SelectionEditor editor(state, host);
    editor.SelectAll();
    EXPECT_EQ(editor.Copy(), 2);
    const struct {
        int x, y;
        int firstX, firstY;
    } cases[] = {{100, 100, 90, 80}, {255, 0, 235, 0}, {0, 255, 0, 215}};
    int slot = 3;
    for (const auto& c : cases) {
        const SelectionResult result = editor.PasteAt(c.x, c.y);
        ASSERT_TRUE(result.Done) << result.Message;
        EXPECT_EQ(Record(slot).PosX, c.firstX);
        EXPECT_EQ(Record(slot).PosY, c.firstY);
        EXPECT_EQ(state.Map.SelectedObjects.Slots(), (std::vector<int>{slot, slot + 1}));
        slot += 2;
    }
}

} // namespace
} // namespace tervale::editors
