#include <gtest/gtest.h>

#include <string>

#include <nlohmann/json.hpp>

#include "CliRun.h"
#include "TempFolder.h"

namespace tervale::test {
namespace {

namespace fs = std::filesystem;

class CliTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(RunCli("sample " + Quoted(temp / "Sample") + " --seed 3").exitCode, 0); }
    TempFolder temp;
};

TEST_F(CliTest, InfoDescribesTheLevel)
{
    const CliRun run = RunCli("info " + Quoted(temp / "sample") + " --json");
    ASSERT_EQ(run.exitCode, 0) << run.output;
    const auto info = nlohmann::json::parse(run.output);
    EXPECT_EQ(info["playerCount"], 4);
    EXPECT_EQ(info["alliances"]["Blue"], "1");
    EXPECT_GE(info["heights"]["min"].get<int>(), 0);
    EXPECT_LE(info["heights"]["max"].get<int>(), 1024);
    ASSERT_FALSE(info["objects"].empty());
    EXPECT_EQ(info["objects"][0]["slot"], 1);

    const CliRun text = RunCli("info " + Quoted(temp / "sample"));
    EXPECT_NE(text.output.find("Player count:   4"), std::string::npos) << text.output;
}

TEST_F(CliTest, RenderWritesTheMapPicture)
{
    const fs::path png = temp / "map.png";
    const CliRun run = RunCli("render " + Quoted(temp / "Sample") + " -o " + Quoted(png) + " --seed 5");
    ASSERT_EQ(run.exitCode, 0) << run.output;
    const auto bytes = ReadBytes(png);
    ASSERT_GT(bytes.size(), 33U);
    EXPECT_EQ(std::string(bytes.begin() + 1, bytes.begin() + 4), "PNG");
    EXPECT_EQ((bytes[16] << 24 | bytes[17] << 16 | bytes[18] << 8 | bytes[19]), 512); // width
    EXPECT_EQ((bytes[20] << 24 | bytes[21] << 16 | bytes[22] << 8 | bytes[23]), 512); // height

    ASSERT_EQ(RunCli("render " + Quoted(temp / "Sample") + " -o " + Quoted(temp / "again.png") + " --seed 5").exitCode,
              0);
    EXPECT_EQ(ReadBytes(temp / "again.png"), bytes); // the same seed gives the same water
}

TEST_F(CliTest, ResaveKeepsAValidLevelByteIdentical)
{
    const auto dat = ReadBytes(temp / "Sample.DAT");
    const auto hdr = ReadBytes(temp / "Sample.HDR");
    ASSERT_EQ(RunCli("resave " + Quoted(temp / "SAMPLE")).exitCode, 0);
    EXPECT_EQ(ReadBytes(temp / "Sample.DAT"), dat);
    EXPECT_EQ(ReadBytes(temp / "Sample.HDR"), hdr);
}

TEST_F(CliTest, FailuresGoToStandardErrorAndWriteNothing)
{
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
    EXPECT_EQ(std::distance(fs::directory_iterator(temp.Path()), fs::directory_iterator()), 2);
}

} // namespace
} // namespace tervale::test
