/*
 * Checks the generate, symmetrize and balance commands against the engine they share with the
 * editor. The commands run as the real program on pairs in a temporary folder; the tests then load
 * those pairs in this process, compare them with levels made through LevelSession, and ask
 * SymmetryFault whether the halves or quarters match. There is no common starting level, so each
 * test first makes the levels it needs.
 */
#include <gtest/gtest.h>

#include <string>

#include <nlohmann/json.hpp>

#include "CliRun.h"
#include "LevelSession.h"
#include "SymmetryCheck.h"
#include "TempFolder.h"
#include "terrain/RandomLevel.h"

namespace tervale::test {
namespace {

namespace fs = std::filesystem;
using fairness::SymmetryMode;

class FairnessCommandsTest : public ::testing::Test {
protected:
    // Gives the level's path without an extension, quoted for use in a command line.
    std::string Path(const std::string& name) const { return Quoted(temp / name); }
    // Joins the DAT and HDR bytes into one vector, so that a single comparison covers both files.
    std::vector<std::uint8_t> Pair(const std::string& name) const
    {
        std::vector<std::uint8_t> bytes = ReadBytes(temp / (name + ".DAT"));
        const std::vector<std::uint8_t> hdr = ReadBytes(temp / (name + ".HDR"));
        bytes.insert(bytes.end(), hdr.begin(), hdr.end());
        return bytes;
    }
    level::Level Load(const std::string& name)
    {
        LevelSession session;
        // An ASSERT cannot be used in a function that returns a value, so a failed load is
        // recorded and the test goes on with the level as the session holds it.
        EXPECT_TRUE(session.Load((temp / name).string()).ok) << name;
        return session.state.Level;
    }
    TempFolder temp;
};

// The editor's engine with the same seed and inputs, on a new empty level drawn
// once as the editor shows it, saves the same pair as the command.
TEST_F(FairnessCommandsTest, GenerateMakesTheEnginesLevelForASeedAndShowsADrawnSeed)
{
    // The flags stand for Blue, Red, Yellow and Green in that order: the letter Y sets the third,
    // and BG sets the first and the last.
    const struct {
        std::string options;
        SymmetryMode mode;
        std::array<bool, 4> players;
    } cases[] = {
        {"", SymmetryMode::None, {true, true, true, true}},
        {" --symmetry quad --players Y", SymmetryMode::Quad, {false, false, true, false}},
        {" --symmetry mirror-y --players BG", SymmetryMode::MirrorY, {true, false, false, true}},
    };
    for (const auto& c : cases) {
        // Each a new pair: generating over a level starts from its picture.
        const std::string name = "cli" + std::to_string(&c - cases);
        const CliRun run = RunCli("generate " + Path(name) + " --seed 77 --islands 4 --forests 5" + c.options);
        ASSERT_EQ(run.exitCode, 0) << run.output;
        EXPECT_EQ(run.output.find("Seed:"), std::string::npos) << "a given seed is not shown again";

        LevelSession session;
        // Generating starts from the level's picture, so the map is drawn before Run to give the
        // engine the same start as the command.
        session.state.Map.Cache.InvalidateAll();
        session.host.RedrawMap();
        terrain::RandomLevelInputs inputs;
        inputs.Islands = 4;
        inputs.Forests = 5;
        inputs.Symmetry = c.mode;
        inputs.Players = c.players;
        ASSERT_TRUE(terrain::RandomLevel(session.state, session.host).Run(inputs, 77));
        // The name engine is written again for each row, and Pair reads it before the next row
        // replaces it.
        ASSERT_TRUE(session.Save((temp / "engine").string()).ok);
        EXPECT_EQ(Pair(name), Pair("engine")) << c.options;
        EXPECT_EQ(SymmetryFault(Load(name), c.mode), "") << c.options;
        if (c.mode != SymmetryMode::None) {
            EXPECT_NE(run.output.find("Symmetry: " + fairness::SymmetryModeName(c.mode) + "\n"), std::string::npos);
        }
    }

    // Without --seed the seed drawn goes to standard error and makes the level again.
    const CliStreams drawn = RunCliApart("generate " + Path("drawn") + " --symmetry point", temp / "errors");
    ASSERT_EQ(drawn.exitCode, 0) << drawn.errors;
    ASSERT_EQ(drawn.errors.rfind("Seed: ", 0), 0U) << drawn.errors;
    // The prefix is 6 characters long, so the seed runs from there to the newline: in "Seed:
    // 123\n" the newline is at 9, which leaves 3 digits.
    const std::string seed = drawn.errors.substr(6, drawn.errors.find('\n') - 6);
    // The text goes into the next command line, so it must be digits and nothing else.
    EXPECT_EQ(seed.find_first_not_of("0123456789"), std::string::npos) << seed;
    ASSERT_EQ(RunCli("generate " + Path("again") + " --symmetry point --seed " + seed).exitCode, 0);
    EXPECT_EQ(Pair("again"), Pair("drawn"));
}

TEST_F(FairnessCommandsTest, SymmetrizeKeepsTheSourceRegionOrRefusesAndWritesNothing)
{
    ASSERT_EQ(RunCli("generate " + Path("level") + " --seed 5 --forests 30 --wildmen 30").exitCode, 0);
    const level::Level before = Load("level");
    const CliRun run = RunCli("symmetrize " + Path("level") + " mirror-x");
    ASSERT_EQ(run.exitCode, 0) << run.output;
    EXPECT_NE(run.output.find("Made the level symmetric (mirror-x)"), std::string::npos) << run.output;
    const level::Level after = Load("level");
    EXPECT_EQ(SymmetryFault(after, SymmetryMode::MirrorX), "");
    // In mirror-x the left half is the source: columns 1 to 64 of 128 must keep their heights
    // exactly.
    for (int y = 1; y <= 128; ++y) {
        for (int x = 1; x <= 64; ++x) {
            ASSERT_EQ(after.Map.Heights(x, y), before.Map.Heights(x, y)) << x << ", " << y;
        }
    }
    for (int slot = 1; slot <= level::ObjectTable::SlotCount; ++slot) {
        const level::ObjectRecord& old = before.Objects.Record(slot);
        // Object positions are bytes, so 0 to 127 is the left half. Such an object must stay the
        // same and also keep its slot.
        if (!old.IsFree() && old.PosX <= 127) {
            EXPECT_EQ(after.Objects.Record(slot), old) << slot;
        }
    }

    // 300 objects in the top-left quarter need 1200 slots in quad.
    LevelSession full;
    for (int slot = 1; slot <= 300; ++slot) {
        // The remainder keeps PosX between 0 and 119 (slot 120 gives 0, slot 300 gives 60), and
        // PosY is 60, so all 300 objects lie in the quarter that quad copies to the other three.
        full.state.Level.Objects.Record(slot) = {
            .UnitId1 = 2, .UnitId2 = 5, .Player = 255, .PosY = 60, .PosX = static_cast<std::uint8_t>(slot % 120)};
    }
    ASSERT_TRUE(full.Save((temp / "full").string()).ok);
    const std::vector<std::uint8_t> pair = Pair("full");
    const CliRun refused = RunCli("symmetrize " + Path("full") + " quad");
    // The mode is valid and it is the level that does not fit, so this is a failure of the work,
    // status 1, and not a usage error.
    EXPECT_EQ(refused.exitCode, 1);
    EXPECT_NE(refused.output.find("needs 1200 object slots"), std::string::npos) << refused.output;
    EXPECT_EQ(Pair("full"), pair);
}

TEST_F(FairnessCommandsTest, BalanceReportsEachPlayerAndTheSpreads)
{
    // Only Red is asked for, but the mirrored level also has a partner on the other side, so the
    // report below lists two players, Blue first.
    ASSERT_EQ(RunCli("generate " + Path("fair") + " --seed 21 --symmetry mirror-x --players R").exitCode, 0);
    const CliRun json = RunCli("balance " + Path("fair") + " --json");
    ASSERT_EQ(json.exitCode, 0) << json.output;
    const auto report = nlohmann::json::parse(json.output);
    EXPECT_EQ(report["symmetry"], "mirror-x");
    ASSERT_EQ(report["players"].size(), 2U);
    EXPECT_EQ(report["players"][0]["player"], "Blue");
    EXPECT_EQ(report["players"][1]["player"], "Red");
    for (const char* key : {"land20", "land40", "land64", "trees20", "wildMen20"}) {
        EXPECT_TRUE(report["players"][0][key].is_number_integer()) << key;
        // Mirrored players have the same surroundings, so each count must agree, and equal counts
        // give a spread of exactly 1.0.
        EXPECT_EQ(report["players"][0][key], report["players"][1][key]) << key;
        EXPECT_EQ(report["spreads"][key], 1.0) << key;
    }
    EXPECT_TRUE(report["players"][0]["straightToShaman"].is_number_float());

    const CliRun text = RunCli("balance " + Path("fair"));
    ASSERT_EQ(text.exitCode, 0) << text.output;
    // Asks that the table's heading is the very first thing printed.
    EXPECT_EQ(text.output.rfind("Player  Shaman", 0), 0U) << text.output;
    EXPECT_NE(text.output.find("\nSpread  "), std::string::npos) << text.output;
    EXPECT_NE(text.output.find("\nSymmetry: mirror-x\n"), std::string::npos) << text.output;
}

TEST_F(FairnessCommandsTest, UnknownModesAreUsageErrors)
{
    ASSERT_EQ(RunCli("sample " + Path("s")).exitCode, 0);
    const std::vector<std::uint8_t> pair = Pair("s");
    // The last command fails for a missing level and not for a mode, so all that is asked of the
    // four is a nonzero status and a message with the program's name.
    for (const std::string& arguments :
         {"symmetrize " + Path("s") + " diagonal", "symmetrize " + Path("s") + " none",
          "generate " + Path("s") + " --symmetry twofold", "balance " + Path("missing")}) {
        const CliRun run = RunCli(arguments);
        EXPECT_NE(run.exitCode, 0) << arguments;
        EXPECT_NE(run.output.find("tervale-cli"), std::string::npos) << run.output;
    }
    EXPECT_EQ(Pair("s"), pair);
}

} // namespace
} // namespace tervale::test
