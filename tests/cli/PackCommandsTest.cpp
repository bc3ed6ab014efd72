#include <gtest/gtest.h>

#include <string>

#include <nlohmann/json.hpp>

#include "CliRun.h"
#include "TempFolder.h"

namespace tervale::test {
namespace {

namespace fs = std::filesystem;

std::int32_t Int32At(const std::vector<std::uint8_t>& bytes, std::size_t offset)
{
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(bytes.at(offset)) |
                                     static_cast<std::uint32_t>(bytes.at(offset + 1)) << 8 |
                                     static_cast<std::uint32_t>(bytes.at(offset + 2)) << 16 |
                                     static_cast<std::uint32_t>(bytes.at(offset + 3)) << 24);
}

TEST(PackCommandsTest, AddListAndExtract)
{
    TempFolder temp;
    WriteBytes(temp / "Splash.gif", PatternBytes(300, 1));
    WriteBytes(temp / "button", PatternBytes(40, 2));
    const std::string pack = Quoted(temp / "data.kiv");
    ASSERT_EQ(RunCli("pack add " + pack + " " + Quoted(temp / "Splash.gif")).exitCode, 0);
    const CliRun named = RunCli("pack add " + pack + " " + Quoted(temp / "button") + " --name ok.gif");
    ASSERT_EQ(named.exitCode, 0) << named.output;

    const CliRun list = RunCli("pack list " + Quoted(temp / "DATA.KIV") + " --json");
    ASSERT_EQ(list.exitCode, 0) << list.output;
    const auto json = nlohmann::json::parse(list.output);
    EXPECT_EQ(json["upperBound"], 24);
    ASSERT_EQ(json["entries"].size(), 2U);
    EXPECT_EQ(json["entries"][0]["name"], "Splash.gif");
    EXPECT_EQ(json["entries"][0]["offset"], 7030);
    EXPECT_EQ(json["entries"][0]["size"], 300);
    EXPECT_EQ(json["entries"][1]["name"], "ok.gif");
    EXPECT_EQ(json["entries"][1]["offset"], 7330);
    EXPECT_EQ(json["entries"][1]["date"].get<std::string>().size(), 10U);
    EXPECT_EQ(json["entries"][1]["time"].get<std::string>()[2], ':');

    const CliRun text = RunCli("pack list " + pack);
    EXPECT_NE(text.output.find("7330          40  ok.gif"), std::string::npos) << text.output;
    EXPECT_NE(text.output.find("2 of 25 entries used"), std::string::npos) << text.output;

    ASSERT_EQ(RunCli("pack extract " + pack + " SPLASH.GIF " + Quoted(temp / "out.gif")).exitCode, 0);
    EXPECT_EQ(ReadBytes(temp / "out.gif"), PatternBytes(300, 1));
}

TEST(PackCommandsTest, FailuresGoToStandardErrorAndChangeNothing)
{
    TempFolder temp;
    WriteBytes(temp / "a.gif", {1, 2, 3});
    WriteBytes(temp / "empty.gif", {});
    const std::string pack = Quoted(temp / "data.kiv");
    ASSERT_EQ(RunCli("pack add " + pack + " " + Quoted(temp / "a.gif")).exitCode, 0);
    std::vector<std::uint8_t> damaged(4 + 281, 0);
    damaged[0] = 0x40; // a directory of 65 entries in a file that holds one
    WriteBytes(temp / "damaged.kiv", damaged);
    const auto before = ReadBytes(temp / "data.kiv");

    const struct {
        std::string arguments;
        std::string says;
    } cases[] = {
        {"pack list " + Quoted(temp / "missing.kiv"), "no pack"},
        {"pack extract " + Quoted(temp / "missing.kiv") + " a.gif " + Quoted(temp / "out"), "no pack"},
        {"pack extract " + pack + " b.gif " + Quoted(temp / "out"), "holds no file named b.gif"},
        {"pack add " + pack + " " + Quoted(temp / "a.gif"), "already"},
        {"pack add " + pack + " " + Quoted(temp / "nothing.gif"), "nothing.gif"},
        {"pack add " + pack + " " + Quoted(temp / "empty.gif"), "empty"},
        {"pack add " + pack + " " + Quoted(temp / "a.gif") + " --name ''", "stored name"},
        {"pack list " + Quoted(temp / "damaged.kiv"), "damaged pack"},
        {"pack extract " + Quoted(temp / "damaged.kiv") + " a.gif " + Quoted(temp / "out"), "damaged pack"},
        {"pack add " + Quoted(temp / "damaged.kiv") + " " + Quoted(temp / "a.gif"), "damaged pack"},
    };
    for (const auto& c : cases) {
        const CliRun run = RunCli(c.arguments);
        EXPECT_NE(run.exitCode, 0) << c.arguments;
        EXPECT_NE(run.output.find(c.says), std::string::npos) << c.arguments << "\n" << run.output;
    }
    EXPECT_EQ(ReadBytes(temp / "data.kiv"), before);
    EXPECT_EQ(ReadBytes(temp / "damaged.kiv"), damaged);
    EXPECT_FALSE(fs::exists(temp / "missing.kiv"));
    EXPECT_FALSE(fs::exists(temp / "out"));
}

// The build packs our own pictures into the first-run pack beside the editor.
TEST(PackCommandsTest, TheBuildPacksOurPictures)
{
    const struct {
        const char* name;
        int width;
        int height;
    } pictures[] = {
        {"splash.gif", 426, 383}, {"toolbar1.gif", 32, 32}, {"toolbar2.gif", 32, 32}, {"ok.gif", 65, 25},
        {"save.gif", 65, 25},     {"create.gif", 65, 25},   {"delete.gif", 65, 25},
    };
    const auto pack = ReadBytes(TERVALE_DATA_KIV);
    ASSERT_GT(pack.size(), 7029U);
    EXPECT_EQ(Int32At(pack, 0), 24);
    std::int32_t next = 7030;
    for (std::size_t i = 0; i < std::size(pictures); ++i) {
        const auto picture = ReadBytes(fs::path(TERVALE_RESOURCES) / pictures[i].name);
        ASSERT_GT(picture.size(), 10U) << pictures[i].name;
        EXPECT_EQ(std::string(picture.begin(), picture.begin() + 4), "GIF8") << pictures[i].name;
        EXPECT_EQ(picture[6] | picture[7] << 8, pictures[i].width) << pictures[i].name;
        EXPECT_EQ(picture[8] | picture[9] << 8, pictures[i].height) << pictures[i].name;

        const std::size_t entry = 4 + 281 * i;
        const std::string name(pack.begin() + static_cast<std::ptrdiff_t>(entry),
                               pack.begin() + static_cast<std::ptrdiff_t>(entry + 255));
        EXPECT_EQ(name.substr(0, name.find(' ')), pictures[i].name);
        EXPECT_EQ(Int32At(pack, entry + 273), next);
        ASSERT_EQ(Int32At(pack, entry + 277), static_cast<std::int32_t>(picture.size()));
        EXPECT_TRUE(std::equal(picture.begin(), picture.end(), pack.begin() + next - 1)) << pictures[i].name;
        next += static_cast<std::int32_t>(picture.size());
    }
    EXPECT_EQ(pack.size(), static_cast<std::size_t>(next - 1));
}

} // namespace
} // namespace tervale::test
