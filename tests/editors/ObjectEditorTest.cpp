/*
 * Drives the object editor's model without a window: a test puts records into the level's object
 * table, selects a slot, changes the fields and calls the click handlers. UpdateInfo carries a
 * record into the fields, while saving and the quick pick carry the fields back into the record.
 * The recording host counts redraws and keeps messages, so tests can also check what the user
 * would notice. The last tests cover the text-to-byte conversion that saving depends on and the
 * map clicks that reach the editor.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "LevelSession.h"
#include "editors/ByteText.h"
#include "editors/ObjectEditorModel.h"
#include "mapview/MapEditing.h"

namespace tervale::editors {
namespace {

class ObjectEditorTest : public ::testing::Test {
protected:
    // The members are built before this body runs, so the editor already exists when the catalogue
    // is filled. Sorting fixes the positions that quick pick indexes refer to, so it must come
    // before any lookup.
    ObjectEditorTest()
    {
        state.Catalogue.BuildDefaultCatalogue();
        state.Catalogue.SortCatalogue();
    }

    level::ObjectRecord& Record(int slot) { return state.Level.Objects.Record(slot); }
    // Replaces the whole record, so fields not named here return to their defaults, with the
    // direction at 0. The returned reference points into the level's table and shows later changes
    // by the editor.
    level::ObjectRecord& Place(int slot, std::uint8_t id1, std::uint8_t id2, std::uint8_t player)
    {
        Record(slot) = level::ObjectRecord{.UnitId1 = id1, .UnitId2 = id2, .Player = player, .PosY = 40, .PosX = 50};
        return Record(slot);
    }
    // Setting the slot alone leaves the fields stale; UpdateInfo fills them, and may also write to
    // the record, as it does for direction 0.
    void Select(int slot)
    {
        state.Map.SelectedObject = slot;
        editor.UpdateInfo();
    }
    // An unknown name gives the number of entries, one past the last valid index.
    int CatalogueIndex(const std::string& name) const
    {
        const auto& entries = state.Catalogue.Entries();
        const auto found = std::find_if(entries.begin(), entries.end(), [&](const auto& e) { return e.Name == name; });
        return static_cast<int>(found - entries.begin());
    }
    std::string QuickPickName() const { return state.Catalogue.Entry(editor.Fields().QuickPickIndex).Name; }

    // Members are initialised in the order declared, and state, host and editor all depend on the
    // session, so it has to stay first.
    test::LevelSession session;
    shell::ProgramState& state = session.state;
    test::RecordingHost& host = session.host;
    ObjectEditorModel editor{state, host};
};

TEST_F(ObjectEditorTest, CreateFillsTheLowestFreeSlotAsANatureTreeAndSelectsIt)
{
    editor.cmdCreate_Click();
    EXPECT_EQ(state.Map.SelectedObject, 1);
    const level::ObjectRecord expected{
        .UnitId1 = 1, .UnitId2 = 5, .Player = 255, .PosY = 128, .PosX = 128, .Direction = 1};
    EXPECT_EQ(Record(1), expected);
    const ObjectEditorFields& fields = editor.Fields();
    EXPECT_TRUE(fields.Enabled);
    EXPECT_EQ(fields.UnitIdText, "1");
    EXPECT_EQ(fields.UnitId2Text, "5");
    // The index is turned back into its name, so the check does not depend on where the list puts
    // Nature.
    EXPECT_STREQ(OwnerNames.at(static_cast<std::size_t>(fields.OwnerIndex)), "Nature");
    EXPECT_STREQ(DirectionNames.at(static_cast<std::size_t>(fields.DirectionIndex)), "South");
    EXPECT_EQ(QuickPickName(), "Tree1");

    // A slot holding only leftovers beside a zero kind and position is free;
    // the fields a create writes replace them all.
    Place(2, 3, 1, 0);
    Record(3).Player = 3;
    Record(3).Field7 = 9;
    Record(3).ExtraData.fill(0x41);
    editor.cmdCreate_Click();
    EXPECT_EQ(state.Map.SelectedObject, 3);
    EXPECT_EQ(Record(3), expected);
}

TEST_F(ObjectEditorTest, CreateWithEverySlotInUseChangesNothing)
{
    // Slots count from 1 up to and including SlotCount.
    for (int slot = 1; slot <= level::ObjectTable::SlotCount; ++slot) {
        Place(slot, 2, 1, 1);
    }
    state.Map.SelectedObject = 17;
    const level::ObjectTable before = state.Level.Objects;
    editor.cmdCreate_Click();
    EXPECT_EQ(state.Map.SelectedObject, 17);
    EXPECT_TRUE(std::equal(before.begin(), before.end(), state.Level.Objects.begin()));
    // The slots were filled directly and nothing was shown, so even one redraw would have come
    // from the refused create.
    EXPECT_EQ(host.redrawCount, 0);
}

TEST_F(ObjectEditorTest, DeleteKeepsField7AndDirectionAndFreesTheSlotForTheNextCreate)
{
    Place(1, 2, 1, 0);
    level::ObjectRecord& record = Place(2, 5, 2, 1);
    record.PosXFine = 7;
    record.PosYFine = 8;
    record.Field7 = 42;
    record.Direction = 3;
    record.ExtraData.fill(0x55);
    Select(2);
    // Counted after selecting, so that only the delete's own redraw is measured.
    const int redraws = host.redrawCount;
    editor.cmdDelete_Click();
    // Kind, owner, position, fine position and ExtraData all return to their defaults. The two
    // values left over do not keep the slot in use, as the next create shows.
    EXPECT_EQ(Record(2), (level::ObjectRecord{.Field7 = 42, .Direction = 3}));
    EXPECT_EQ(state.Map.SelectedObject, 0);
    EXPECT_FALSE(editor.Fields().Enabled);
    EXPECT_EQ(host.redrawCount, redraws + 1);

    editor.cmdCreate_Click();
    EXPECT_EQ(state.Map.SelectedObject, 2);
    EXPECT_EQ(Record(2).Field7, 0);
}

TEST_F(ObjectEditorTest, ShowingAnObjectFillsTheFieldsAndSavingConvertsTheOwner)
{
    level::ObjectRecord& record = Place(4, 1, 5, 255);
    Select(4);
    EXPECT_EQ(record.Direction, 1); // 0 is shown, and stored, as South
    // The list position differs from the stored byte for Nature: index 4 stands for player 255,
    // while 0 and 3 are stored unchanged.
    EXPECT_EQ(editor.Fields().OwnerIndex, 4);
    EXPECT_EQ(record.Player, 255);
    EXPECT_EQ(QuickPickName(), "Tree1");

    const struct {
        int ownerIndex;
        std::uint8_t player;
    } cases[] = {{4, 255}, {3, 3}, {0, 0}};
    // The same record is saved three times without being selected again. The blanks in " 3 " must
    // not stop the save.
    for (const auto& c : cases) {
        editor.Fields().OwnerIndex = c.ownerIndex;
        editor.Fields().DirectionIndex = 4;
        editor.Fields().UnitIdText = " 3 ";
        editor.Fields().UnitId2Text = "2";
        editor.Command1_Click();
        EXPECT_EQ(record.Player, c.player);
        EXPECT_EQ(record.UnitId1, 3);
        EXPECT_EQ(record.UnitId2, 2);
        EXPECT_EQ(record.Direction, 4);
    }
    // The last case left kind 3, 2 with owner 0, which the catalogue names as a blue hut.
    EXPECT_EQ(QuickPickName(), "Blue Large Hut"); // Save shows the kind it stored

    // Typed but not saved, the fields give way to the record when it is shown again.
    editor.Fields().UnitIdText = "12";
    editor.UpdateInfo();
    EXPECT_EQ(editor.Fields().UnitIdText, "3");
    EXPECT_EQ(record.UnitId1, 3);
}

TEST_F(ObjectEditorTest, QuickPickAppliesTheKindAtOnceAndKeepsTheFacing)
{
    level::ObjectRecord& record = Place(6, 1, 5, 255);
    record.Direction = 2;
    Select(6);
    const int redraws = host.redrawCount;
    const int events = host.doEventsCount;
    // Setting the index only changes the field; the click handler below applies it to the record.
    editor.Fields().QuickPickIndex = CatalogueIndex("Red Temple");
    editor.cmbFast_Click();
    EXPECT_EQ(record.UnitId1, 5);
    EXPECT_EQ(record.UnitId2, 2);
    EXPECT_EQ(record.Player, 1);
    EXPECT_EQ(record.Direction, 2);
    EXPECT_EQ(record.PosX, 50);
    EXPECT_EQ(host.redrawCount, redraws + 1);
    EXPECT_EQ(host.doEventsCount, events + 2); // once before applying, once at the end of the redraw
    EXPECT_EQ(editor.Fields().UnitIdText, "5");
    EXPECT_EQ(editor.Fields().OwnerIndex, 1);

    // An object no entry names leaves the list where it was.
    Place(7, 200, 200, 2);
    Select(7);
    EXPECT_EQ(QuickPickName(), "Red Temple");
    EXPECT_EQ(editor.Fields().UnitIdText, "200");
}

TEST_F(ObjectEditorTest, SaveRefusesAKindThatIsNoByteAndStoresNothing)
{
    level::ObjectRecord& record = Place(3, 2, 1, 1);
    Select(3);
    // Copied after selecting, because showing the object has already turned its direction from 0
    // to 1.
    const level::ObjectRecord before = record;
    // Covers a number above 255, a bad second field beside a valid first one, and an empty field,
    // which has its own wording.
    const struct {
        const char* unitId;
        const char* unitId2;
        const char* named; // the field the message names
    } cases[] = {{"300", "1", "UnitID \"300\""}, {"2", "abc", "UnitID2 \"abc\""}, {"", "1", "UnitID is empty"}};
    for (const auto& c : cases) {
        host.messages.clear();
        editor.Fields().UnitIdText = c.unitId;
        editor.Fields().UnitId2Text = c.unitId2;
        // Owner and direction are valid and differ from the record, so storing them before the
        // kind is checked would show up as a change.
        editor.Fields().DirectionIndex = 4;
        editor.Fields().OwnerIndex = 2;
        editor.Command1_Click();
        EXPECT_EQ(record, before) << c.unitId << " / " << c.unitId2;
        ASSERT_EQ(host.messages.size(), 1U);
        EXPECT_NE(host.messages[0].text.find(c.named), std::string::npos) << host.messages[0].text;
    }
}

TEST_F(ObjectEditorTest, OwnerOrFacingOutsideTheListsIsShownAsNoneAndKept)
{
    // Player 7 and direction 9 have no place in the lists. A save must take "no position" as
    // "leave this byte alone" while still storing the new kind.
    level::ObjectRecord& record = Place(3, 2, 1, 7);
    record.Direction = 9;
    Select(3);
    EXPECT_EQ(editor.Fields().OwnerIndex, NoPosition);
    EXPECT_EQ(editor.Fields().DirectionIndex, NoPosition);
    editor.Fields().UnitIdText = "4";
    editor.Command1_Click();
    EXPECT_EQ(record.UnitId1, 4);
    EXPECT_EQ(record.Player, 7);
    EXPECT_EQ(record.Direction, 9);
}

TEST(ByteTextTest, BlanksAllowedHalvesToEvenWithin0To255)
{
    // Halves go to the even neighbour, so 2.5 gives 2 but 3.5 gives 4. Blanks may surround a
    // number but not split it.
    const struct {
        const char* text;
        int value; // -1: refused
    } cases[] = {{" 12 ", 12}, {"2.5", 2},  {"3.5", 4}, {"255", 255}, {"0", 0},    {"\t7", 7}, {"300", -1},
                 {"-1", -1},   {"abc", -1}, {"", -1},   {"   ", -1},  {"12a", -1}, {"1 2", -1}};
    for (const auto& c : cases) {
        const ByteText result = ByteFromText(c.text, "UnitID");
        if (c.value < 0) {
            EXPECT_FALSE(result.Value) << '"' << c.text << '"';
            // rfind from position 0 can match only at the start, so the message must begin with
            // the field's name.
            EXPECT_EQ(result.Error.rfind("UnitID", 0), 0U) << result.Error;
        } else {
            // Comparing whole optionals makes an unexpected refusal fail the check without reading
            // an empty value.
            EXPECT_EQ(result.Value, std::optional<std::uint8_t>(static_cast<std::uint8_t>(c.value))) << c.text;
            EXPECT_TRUE(result.Error.empty());
        }
    }
}

TEST_F(ObjectEditorTest, MapClicksGoThroughTheEditor)
{
    Place(1, 2, 1, 0);
    // Both objects lie at height 40, so the clicks at pixel x 98 and 198 tell them apart: 2 * 50 -
    // 2 = 98 and 2 * 100 - 2 = 198.
    Place(2, 3, 1, 0).PosX = 100;
    state.Map.Mode = mapview::EditMode::Unit;
    mapview::EditObjectsAt(state, editor, host, 98, 78, mapview::LeftButton); // position (50, 40)
    EXPECT_EQ(state.Map.SelectedObject, 1);
    EXPECT_EQ(QuickPickName(), "Blue Slave");

    // Text typed for slot 1 is saved by a click on empty ground...
    editor.Fields().UnitIdText = "7";
    mapview::EditObjectsAt(state, editor, host, 300, 300, mapview::LeftButton);
    EXPECT_EQ(Record(1).UnitId1, 7);
    EXPECT_EQ(state.Map.SelectedObject, 0);
    EXPECT_FALSE(editor.Fields().Enabled);

    // ...but lost when the click lands on an object, which shows the selection first.
    Select(1);
    editor.Fields().UnitIdText = "9";
    mapview::EditObjectsAt(state, editor, host, 198, 78, mapview::LeftButton);
    // Still the 7 saved by the click on empty ground; the 9 never reached the record.
    EXPECT_EQ(Record(1).UnitId1, 7);
    EXPECT_EQ(state.Map.SelectedObject, 2);
    EXPECT_EQ(editor.Fields().UnitIdText, "3");
}

} // namespace
} // namespace tervale::editors
