/*
 * Runs the objects and info commands against a small hand-made level and checks what they print,
 * their exit codes and the bytes they leave on disk. The fixture saves that level to a temporary
 * folder before each test, so a test may change it freely. Commands work on the saved files, and
 * the helpers read those files again after each call, so results are judged from disk and not from
 * a session held in memory. Within the test of changes the steps build on each other: later
 * expectations count on the earlier move and change of owner.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "CliRun.h"
#include "LevelBytes.h"
#include "LevelSession.h"
#include "TempFolder.h"

namespace tervale::test {
namespace {

using level::ObjectRecord;

// A level made by hand: the counts of every filter below are known.
//   slots 1-3   Blue Warrior (3,1)  cells 11..13, 11
//   slots 4-5   Red Warrior         cells 61, 61..62
//   slot  6     Blue Shaman (7,1)   cell 12, 12
//   slots 7-10  Tree1 (1,5) Nature  cells 11, 15 and 101, 101..102
//   slot  11    kind 99,9 of Red    cell 128, 128
class ObjectCommandsTest : public ::testing::Test {
protected:
    // The checks here and in the helpers that return a value are EXPECT, because gtest's ASSERT
    // macros return without a value and compile only in functions returning void.
    ObjectCommandsTest()
    {
        LevelSession session;
        level::ObjectTable& objects = session.state.Level.Objects;
        // Takes x before y, while the record is filled with PosY before PosX: designated
        // initializers must follow the order in which the fields are declared. Positions are
        // stored in half cells from 0, so the cell shown is position / 2 + 1: 20 is cell 11, 21 is
        // 11.5 and 122 is 62.
        const auto place = [&](int slot, int id1, int id2, int player, int x, int y) {
            objects.Record(slot) = ObjectRecord{.UnitId1 = static_cast<std::uint8_t>(id1),
                                                .UnitId2 = static_cast<std::uint8_t>(id2),
                                                .Player = static_cast<std::uint8_t>(player),
                                                .PosY = static_cast<std::uint8_t>(y),
                                                .PosX = static_cast<std::uint8_t>(x),
                                                .Direction = 1};
        };
        for (int n = 0; n < 3; ++n) {
            place(1 + n, 3, 1, 0, 20 + 2 * n, 20);
        }
        place(4, 3, 1, 1, 120, 120);
        place(5, 3, 1, 1, 120, 122);
        place(6, 7, 1, 0, 22, 22);
        place(7, 1, 5, 255, 20, 28);
        place(8, 1, 5, 255, 21, 29);
        place(9, 1, 5, 255, 200, 200);
        place(10, 1, 5, 255, 200, 202);
        // 255 is the largest position a byte holds and shows as 128.5. Any move to the right or
        // down takes this object off the map, which the refusal test relies on.
        place(11, 99, 9, 1, 255, 255);
        EXPECT_TRUE(session.Save((temp / "hand").string()).ok);
    }

    std::string Level() const { return Quoted(temp / "hand"); }
    // The .DAT followed by the .HDR as one run of bytes, so a single comparison shows whether
    // either file changed.
    std::vector<std::uint8_t> Pair() const
    {
        std::vector<std::uint8_t> bytes = ReadBytes(temp / "hand.DAT");
        const std::vector<std::uint8_t> hdr = ReadBytes(temp / "hand.HDR");
        bytes.insert(bytes.end(), hdr.begin(), hdr.end());
        return bytes;
    }
    // Loads the level into a new session, so it shows what the last command saved. The table is
    // returned by value because the session ends with the call.
    level::ObjectTable Objects() const
    {
        LevelSession session;
        EXPECT_TRUE(session.Load((temp / "hand").string()).ok);
        return session.state.Level.Objects;
    }
    // The filters are appended to the command as they stand, so a text that isn't empty must begin
    // with a space. Slots come back in the order the command lists them, and the comparisons
    // depend on that order.
    std::vector<int> Listed(const std::string& filters) const
    {
        const CliRun run = RunCli("objects " + Level() + " list --json" + filters);
        EXPECT_EQ(run.exitCode, 0) << filters << ": " << run.output;
        std::vector<int> slots;
        for (const auto& entry : nlohmann::json::parse(run.output)) {
            slots.push_back(entry["slot"].get<int>());
        }
        return slots;
    }

    TempFolder temp;
};

TEST_F(ObjectCommandsTest, ListFiltersByKindOwnerAndBoxTogether)
{
    // Filters combine by "and". A kind without a colour picks that kind for all owners, and letter
    // case doesn't matter. A box includes its edges, takes its corners in either order and counts
    // a half cell as part of the cell it starts in: slot 8 at 11.5,15.5 is inside 11,11,15,15, and
    // slot 11 at 128.5 is inside a box ending at 128.
    const struct {
        std::string filters;
        std::vector<int> slots;
    } cases[] = {
        {"", {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}},
        {" --kind Warrior", {1, 2, 3, 4, 5}},
        {" --kind 'blue warrior'", {1, 2, 3}},
        {" --owner R", {4, 5, 11}},
        {" --owner n", {7, 8, 9, 10}},
        {" --box 11,11,15,15", {1, 2, 3, 6, 7, 8}},
        {" --box 128,128,100,100", {9, 10, 11}},
        {" --kind Tree1 --box 1,1,64,64", {7, 8}},
        {" --kind Warrior --owner B --box 12,1,128,11", {2, 3}},
        {" --kind Shaman --owner R", {}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Listed(c.filters), c.slots) << c.filters;
    }
    const CliRun text = RunCli("objects " + Level() + " list --owner R");
    ASSERT_EQ(text.exitCode, 0) << text.output;
    EXPECT_NE(text.output.find("4\tRed Warrior\tRed\tat 61,61\n"), std::string::npos) << text.output;
    EXPECT_NE(text.output.find("11\t(99,9)\tRed\tat 128.5,128.5\n"), std::string::npos) << text.output;
    EXPECT_TRUE(text.output.ends_with("\n3 objects\n")) << text.output;
}

TEST_F(ObjectCommandsTest, ChangesSaveTheLevelAndSayHowManyObjectsTheyTouched)
{
    const level::ObjectTable before = Objects();
    // Moves are given and told in cells, two position units to a cell.
    CliRun run = RunCli("objects " + Level() + " move --owner B --by -2,1");
    ASSERT_EQ(run.exitCode, 0) << run.output;
    EXPECT_EQ(run.output, "Moved 4 objects by (-2, 1)\n");
    level::ObjectTable now = Objects();
    EXPECT_EQ(now.Record(1).PosX, 16);
    EXPECT_EQ(now.Record(6).PosY, 24);
    EXPECT_EQ(now.Record(4), before.Record(4));

    run = RunCli("objects " + Level() + " set-owner Y --kind warrior");
    ASSERT_EQ(run.exitCode, 0) << run.output;
    EXPECT_EQ(run.output, "Gave 5 objects to Yellow\n");
    // The colour in a kind's name follows the owner, so the former blue and red warriors are now
    // all found as yellow ones.
    EXPECT_EQ(Listed(" --kind 'Yellow Warrior'"), (std::vector<int>{1, 2, 3, 4, 5}));

    run = RunCli("objects " + Level() + " copy --kind Shaman --by 4.5,-0.5");
    ASSERT_EQ(run.exitCode, 0) << run.output;
    EXPECT_EQ(run.output, "Copied 1 object by (4.5, -0.5)\n");
    now = Objects();
    // The expected copy is built from slot 6 as the earlier move left it: 4.5 cells are 9 units
    // and half a cell is 1, so (18, 24) becomes (27, 23). It lands in slot 12, the first free one,
    // and all other fields must match the source.
    ObjectRecord copy = now.Record(6);
    copy.PosX = static_cast<std::uint8_t>(copy.PosX + 9);
    copy.PosY = static_cast<std::uint8_t>(copy.PosY - 1);
    EXPECT_EQ(now.Record(12), copy);

    run = RunCli("objects " + Level() + " delete --owner N --box 1,1,64,64");
    ASSERT_EQ(run.exitCode, 0) << run.output;
    EXPECT_EQ(run.output, "Deleted 2 objects\n");
    // The trees left keep slots 9 and 10: deleting 7 and 8 doesn't renumber what follows.
    EXPECT_EQ(Listed(" --owner N"), (std::vector<int>{9, 10}));

    // A filter that picks nothing touches nothing and leaves the files alone.
    const std::vector<std::uint8_t> pair = Pair();
    run = RunCli("objects " + Level() + " delete --kind Balloon");
    ASSERT_EQ(run.exitCode, 0) << run.output;
    EXPECT_EQ(run.output, "Deleted 0 objects\n");
    EXPECT_EQ(Pair(), pair);
}

// info names each object's kind and place as objects list does: the
// catalogue's name (or the two numbers of a kind it lacks), the place in cells
// with ".5" between cells.
TEST_F(ObjectCommandsTest, InfoNamesKindsAndPlacesAsObjectsListDoes)
{
    const CliRun text = RunCli("info " + Level());
    ASSERT_EQ(text.exitCode, 0) << text.output;
    for (const std::string line :
         {"  slot 1: Blue Warrior, Blue, at 11,11\n", "  slot 4: Red Warrior, Red, at 61,61\n",
          "  slot 8: Tree1, Nature, at 11.5,15.5\n", "  slot 11: (99,9), Red, at 128.5,128.5\n"}) {
        EXPECT_NE(text.output.find(line), std::string::npos) << line << text.output;
    }

    const CliRun info = RunCli("info " + Level() + " --json");
    const CliRun list = RunCli("objects " + Level() + " list --json");
    ASSERT_EQ(info.exitCode, 0) << info.output;
    ASSERT_EQ(list.exitCode, 0) << list.output;
    const nlohmann::json described = nlohmann::json::parse(info.output)["objects"];
    const nlohmann::json listed = nlohmann::json::parse(list.output);
    // Stops here on a mismatch, since the loop indexes both arrays by the length of one.
    ASSERT_EQ(described.size(), listed.size());
    for (std::size_t n = 0; n < listed.size(); ++n) {
        EXPECT_EQ(described[n]["slot"], listed[n]["slot"]);
        EXPECT_EQ(described[n]["kind"], listed[n]["kind"]) << listed[n];
        EXPECT_EQ(described[n]["at"], listed[n]["at"]) << listed[n];
    }
    // Entries are in slot order from 1, so index 7 is slot 8 and index 10 is slot 11. A kind the
    // catalogue lacks is null in JSON, where the text output prints its two numbers.
    EXPECT_EQ(described[7]["at"], nlohmann::json::parse("[11.5, 15.5]"));
    EXPECT_EQ(described[10]["kind"], nullptr);
}

// What cannot be done as a whole, and what is asked wrongly, changes no byte.
TEST_F(ObjectCommandsTest, RefusalsAndUsageErrorsLeaveTheLevelAsItWas)
{
    const std::vector<std::uint8_t> pair = Pair();
    // Exit code 1 means the request was understood but can't be carried out on this level; 2 means
    // the arguments themselves are wrong. Moving everything right by one cell takes only slot 11
    // off (255 + 2). Copying the trees 15 cells left fails for slots 7 and 8 (20 - 30 and 21 -
    // 30), and the two that would fit aren't copied either.
    const struct {
        std::string arguments;
        int exitCode;
        std::string says;
    } cases[] = {
        {" move --by 1,0", 1, "would take 1 off the map (slot 11 first)"},
        {" copy --by=-15,0 --owner N", 1, "would put 2 off the map"},
        {" list --kind Dragon", 1, "no kind named \"Dragon\""},
        {" list --owner X", 2, "--owner takes one of the letters"},
        {" list --box 0,1,5,5", 2, "--box takes 4 whole numbers 1..128"},
        {" list --box 1,1,5", 2, "--box takes 4"},
        {" move", 2, "move needs --by DX,DY"},
        {" move --by 1,x", 2, "--by takes DX,DY in cells, each a whole or half number"},
        {" set-owner", 2, "set-owner needs the new owner"},
        {" set-owner Q", 2, "set-owner takes one of the letters"},
        {" delete R", 2, "only set-owner takes an owner"},
        {" delete --json", 2, "--json goes with list only"},
        {" rename", 2, "rename"},
    };
    for (const auto& c : cases) {
        const CliRun run = RunCli("objects " + Level() + c.arguments);
        EXPECT_EQ(run.exitCode, c.exitCode) << c.arguments << ": " << run.output;
        EXPECT_NE(run.output.find(c.says), std::string::npos) << c.arguments << ": " << run.output;
    }
    EXPECT_EQ(Pair(), pair);

    // Copying into a table with fewer free slots than objects copied.
    LevelSession full;
    ASSERT_TRUE(full.Load((temp / "hand").string()).ok);
    // Slots 1-11 are taken already, so filling 12-998 leaves the two free slots named in the
    // message. The five warriors would stay on the map one cell further down, so lack of slots is
    // the only ground for refusal.
    for (int slot = 12; slot <= 998; ++slot) {
        full.state.Level.Objects.Record(slot) =
            ObjectRecord{.UnitId1 = 2, .UnitId2 = 5, .Player = 255, .PosY = 9, .PosX = 9};
    }
    ASSERT_TRUE(full.Save((temp / "hand").string()).ok);
    // Taken again after the save, because the filled level no longer matches the earlier bytes.
    const std::vector<std::uint8_t> fullPair = Pair();
    const CliRun run = RunCli("objects " + Level() + " copy --kind Warrior --by 0,1");
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_NE(run.output.find("Copying 5 objects needs 5 free object slots, but only 2 are free; nothing was copied"),
              std::string::npos)
        << run.output;
    EXPECT_EQ(Pair(), fullPair);
}

} // namespace
} // namespace tervale::test
