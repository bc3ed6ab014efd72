/*
 * Runs the command line program on a small level in a temporary folder and judges each command by
 * its exit status, its printed text and the bytes it leaves on disk. The fixture makes the pair
 * Sample.DAT and Sample.HDR anew for every test that uses it, so a test may overwrite them freely.
 * LevelInfoTest needs no process: it calls the functions behind info directly, which lets it put
 * texts into a level that a header byte could not hold.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "CliRun.h"
#include "LevelInfo.h"
#include "TempFolder.h"

namespace tervale::test {
namespace {

namespace fs = std::filesystem;

class CliTest : public ::testing::Test {
protected:
    // A fatal failure here makes GoogleTest skip the test body, so no test runs on a pair that was
    // not made.
    void SetUp() override { ASSERT_EQ(RunCli("sample " + Quoted(temp / "Sample") + " --seed 3").exitCode, 0); }
    TempFolder temp;
};

TEST_F(CliTest, InfoDescribesTheLevel)
{
    // Level variables that differ from each other and from a fresh level's:
    // scripts Red 7, Yellow 200, Green 255; Blue and Red allied both ways.
    std::vector<std::uint8_t> hdr = ReadBytes(temp / "Sample.HDR");
    // The seven values go to bytes 89 to 95, so a shorter header would be written past its end.
    ASSERT_GE(hdr.size(), 96U);
    // Three scripts come first, for Red, Yellow and Green, then four alliance masks for Blue, Red,
    // Yellow and Green. A mask has one bit per player: 3 is 1 + 2, Blue and Red together, while 4
    // and 8 are Yellow and Green each alone.
    const std::uint8_t variables[] = {7, 200, 255, 3, 3, 4, 8};
    std::copy(std::begin(variables), std::end(variables), hdr.begin() + 89);
    WriteBytes(temp / "Sample.HDR", hdr);

    // The files are named Sample, so the lower-case name also checks that a level is found
    // whatever the case of its letters.
    const CliRun run = RunCli("info " + Quoted(temp / "sample") + " --json");
    ASSERT_EQ(run.exitCode, 0) << run.output;
    // The ordered kind of JSON keeps the keys as they were printed. Plain nlohmann::json would
    // sort them to Green, Red, Yellow and hide the order checked below.
    const auto info = nlohmann::ordered_json::parse(run.output);
    EXPECT_EQ(info["playerCount"], 4);
    // Comparing with 4 would also accept 4.0, so the number's kind needs its own check.
    EXPECT_TRUE(info["playerCount"].is_number_integer());

    // The scripts in the level variables window's order, as numbers.
    std::vector<std::string> players;
    for (const auto& [player, script] : info["scripts"].items()) {
        players.push_back(player);
        EXPECT_TRUE(script.is_number_integer()) << player << ": " << script;
    }
    EXPECT_EQ(players, (std::vector<std::string>{"Red", "Yellow", "Green"}));
    EXPECT_EQ(info["scripts"], nlohmann::ordered_json::parse(R"({"Red": 7, "Yellow": 200, "Green": 255})"));
    EXPECT_EQ(info["alliances"], nlohmann::ordered_json::parse(R"({"Blue": 3, "Red": 3, "Yellow": 4, "Green": 8})"));
    EXPECT_EQ(info["storedHeader"], nlohmann::ordered_json::parse("[4, 7, 200, 255, 3, 3, 4, 8]"));

    EXPECT_TRUE(info["heights"]["min"].is_number_integer());
    EXPECT_TRUE(info["heights"]["max"].is_number_integer());
    EXPECT_GE(info["heights"]["min"].get<int>(), 0);
    EXPECT_LE(info["heights"]["max"].get<int>(), 1024);
    // The JSON is const, and indexing a const array past its end is undefined, so an empty list
    // has to stop the test before element 0 is read.
    ASSERT_FALSE(info["objects"].empty());
    EXPECT_EQ(info["objects"][0]["slot"], 1);
    for (const auto& object : info["objects"]) {
        for (const char* key : {"slot", "unitId1", "unitId2", "player", "posX", "posY", "direction"}) {
            EXPECT_TRUE(object[key].is_number_integer()) << key << " of " << object;
        }
        EXPECT_TRUE(object["owner"].is_string()) << object;
    }

    const CliRun text = RunCli("info " + Quoted(temp / "sample"));
    EXPECT_NE(text.output.find("Player count:   4"), std::string::npos) << text.output;
    EXPECT_NE(text.output.find("AI scripts:     Red 7 Yellow 200 Green 255\n"), std::string::npos) << text.output;
    EXPECT_NE(text.output.find("Alliance masks: Blue 3 Red 3 Yellow 4 Green 8\n"), std::string::npos) << text.output;
}

// The window's texts may hold anything until a save checks them; info gives a
// number only for a whole number 0..255 in decimal digits.
TEST(LevelInfoTest, LevelVariablesAreNumbersWhenTheyAreBytes)
{
    // Each row gives the text put in, the JSON value expected for it and the form expected in the
    // printed report. Leading zeros still make a number (007 is 7), while 256 is one too many and
    // stays text. A text that is no number is printed in quotes, with the escape byte spelled out
    // as \x1b.
    const struct {
        std::string text;
        nlohmann::ordered_json reported;
        std::string shown;
    } cases[] = {
        {"0", 0, "0"},
        {"255", 255, "255"},
        {"007", 7, "7"},
        {"256", "256", "\"256\""},
        {"99999999999", "99999999999", "\"99999999999\""},
        {"", "", "\"\""},
        {" 7", " 7", "\" 7\""},
        {"7.0", "7.0", "\"7.0\""},
        {"-1", "-1", "\"-1\""},
        {"9abc", "9abc", "\"9abc\""},
        {"\x1b[2J", "\x1b[2J", "\"\\x1b[2J\""},
    };
    for (const auto& c : cases) {
        const nlohmann::ordered_json reported = cli::LevelVariable(c.text);
        EXPECT_EQ(reported, c.reported) << c.text;
        // Equality ignores whether a JSON number is signed, unsigned or floating, so the type is
        // compared as well.
        EXPECT_EQ(reported.type(), c.reported.type()) << c.text;

        level::Level level;
        level.Header.ScriptText(2) = c.text; // Yellow
        const std::string shown = cli::FormatLevelInfo(cli::DescribeLevel(level, level::ObjectCatalogue(), {}));
        // Matching from the space before Yellow through to Green's 0 pins the whole value: with
        // only the start given, an expected 7 would also be found in 75.
        EXPECT_NE(shown.find(" Yellow " + c.shown + " Green 0\n"), std::string::npos) << c.text << ": " << shown;
    }
}

TEST_F(CliTest, RenderWritesTheMapPicture)
{
    const fs::path png = temp / "map.png";
    const CliRun run = RunCli("render " + Quoted(temp / "Sample") + " -o " + Quoted(png) + " --seed 5");
    ASSERT_EQ(run.exitCode, 0) << run.output;
    const auto bytes = ReadBytes(png);
    // A PNG opens with an 8-byte signature and a 25-byte IHDR chunk, 33 bytes in all, so the reads
    // up to byte 23 stay in range.
    ASSERT_GT(bytes.size(), 33U);
    EXPECT_EQ(std::string(bytes.begin() + 1, bytes.begin() + 4), "PNG");
    // PNG stores sizes with the highest byte first: 512 is the bytes 0, 0, 2, 0.
    EXPECT_EQ((bytes[16] << 24 | bytes[17] << 16 | bytes[18] << 8 | bytes[19]), 512); // width
    EXPECT_EQ((bytes[20] << 24 | bytes[21] << 16 | bytes[22] << 8 | bytes[23]), 512); // height

    ASSERT_EQ(RunCli("render " + Quoted(temp / "Sample") + " -o " + Quoted(temp / "again.png") + " --seed 5").exitCode,
              0);
    EXPECT_EQ(ReadBytes(temp / "again.png"), bytes); // the same seed gives the same water
}

TEST_F(CliTest, ResaveKeepsAValidLevelByteIdentical)
{
    // Both files are read beforehand because resave writes over the pair it loads.
    const auto dat = ReadBytes(temp / "Sample.DAT");
    const auto hdr = ReadBytes(temp / "Sample.HDR");
    ASSERT_EQ(RunCli("resave " + Quoted(temp / "SAMPLE")).exitCode, 0);
    EXPECT_EQ(ReadBytes(temp / "Sample.DAT"), dat);
    EXPECT_EQ(ReadBytes(temp / "Sample.HDR"), hdr);
}

TEST_F(CliTest, FailuresGoToStandardErrorAndWriteNothing)
{
    // Three commands get a level that is not there, one gets a good level but an output folder
    // that does not exist, and the last would write over an existing level.
    const struct {
        std::string arguments;
        std::string says;
    } cases[] = {
        {"info " + Quoted(temp / "missing"), "missing.DAT"},
        {"render " + Quoted(temp / "missing") + " -o " + Quoted(temp / "out.png"), "missing.DAT"},
        {"resave " + Quoted(temp / "missing"), "missing.DAT"},
        {"render " + Quoted(temp / "Sample") + " -o " + Quoted(temp / "no" / "out.png"), "out.png"},
        {"sample " + Quoted(temp / "Sample"), "exists"},
    };
    for (const auto& c : cases) {
        const CliRun run = RunCli(c.arguments);
        EXPECT_NE(run.exitCode, 0) << c.arguments;
        EXPECT_NE(run.output.find(c.says), std::string::npos) << run.output;
    }
    EXPECT_FALSE(fs::exists(temp / "missing.DAT"));
    EXPECT_FALSE(fs::exists(temp / "missing.HDR"));
    EXPECT_FALSE(fs::exists(temp / "out.png"));
    // The two entries are the pair from SetUp.
    EXPECT_EQ(CountEntries(temp.Path()), 2);
}

} // namespace
} // namespace tervale::test
