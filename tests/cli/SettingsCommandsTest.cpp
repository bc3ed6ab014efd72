/*
 * Runs the settings and catalogue commands on files in a temporary folder and checks their exit
 * codes, their output and the exact text they write. What set and write store is read back through
 * get and list, often with names in another case. The last test keeps the text of three files,
 * runs commands that must fail, and compares the files and their number afterwards.
 */
#include <gtest/gtest.h>

#include <string>

#include <nlohmann/json.hpp>

#include "CliRun.h"
#include "TempFolder.h"
#include "TextFiles.h"

namespace tervale::test {
namespace {

namespace fs = std::filesystem;

TEST(SettingsCommandsTest, SetThenGetAValue)
{
    TempFolder temp;
    const std::string cfg = Quoted(temp / "tervale.cfg");
    // The file does not exist yet, so the first set creates it. The single quotes carry the
    // backslashes, and below an empty value, through the shell.
    ASSERT_EQ(RunCli("settings set " + cfg + " options path 'c:\\games\\q3\\'").exitCode, 0);
    ASSERT_EQ(RunCli("settings set " + cfg + " 'Last Session' Level ''").exitCode, 0);
    // Section and key names are stored in capitals while the value keeps its case, and the second
    // section follows the first one's [EOS].
    EXPECT_EQ(ReadText(temp / "tervale.cfg"),
              "[SECTION=OPTIONS]\r\nPATH=c:\\games\\q3\\\r\n[EOS]\r\n[SECTION=LAST SESSION]\r\nLEVEL=\r\n[EOS]\r\n");

    const CliRun path = RunCli("settings get " + Quoted(temp / "TERVALE.CFG") + " OPTIONS Path");
    EXPECT_EQ(path.exitCode, 0) << path.output;
    EXPECT_EQ(path.output, "c:\\games\\q3\\\n");
    // LEVEL is stored but empty, and the default is still printed: an empty value counts as not
    // set. A file that does not exist gives the default too.
    EXPECT_EQ(RunCli("settings get " + cfg + " 'last session' level --default none").output, "none\n");
    EXPECT_EQ(RunCli("settings get " + Quoted(temp / "missing.cfg") + " options path --default '<not set>'").output,
              "<not set>\n");
}

TEST(SettingsCommandsTest, CatalogueWriteAndList)
{
    TempFolder temp;
    const std::string ini = Quoted(temp / "objects.ini");
    const CliRun write = RunCli("catalogue write " + ini);
    ASSERT_EQ(write.exitCode, 0) << write.output;
    // 23 is the length of this first line: 21 characters and the line end's two.
    EXPECT_EQ(ReadText(temp / "objects.ini").substr(0, 23), "[SECTION=DESCRIPTION]\r\n");

    const CliRun json = RunCli("catalogue list " + Quoted(temp / "Objects.ini") + " --json");
    ASSERT_EQ(json.exitCode, 0) << json.output;
    const auto list = nlohmann::json::parse(json.output);
    // ASSERT, because the last entry is read at index 93 below, and indexing a const JSON array
    // past its end is undefined.
    ASSERT_EQ(list.size(), 94U);
    EXPECT_EQ(list[0]["name"], "Blue Angel of Death");
    EXPECT_EQ(list[93]["name"], "Yellow Warrior Hut");
    EXPECT_EQ(list[93]["unitId1"], 7);
    EXPECT_EQ(list[93]["unitPlayer"], 2);

    const CliRun text = RunCli("catalogue list " + ini);
    EXPECT_NE(text.output.find("    1    3    4      0  Blue Balloon\n"), std::string::npos) << text.output;
}

TEST(SettingsCommandsTest, FailuresGoToStandardErrorAndChangeNothing)
{
    TempFolder temp;
    const std::string broken = "[SECTION=OPTIONS]\r\nPATH=x\r\nno equals\r\n[EOS]\r\n";
    WriteText(temp / "broken.cfg", broken);
    const std::string damaged = "[SECTION=MAIN]\r\nNUMOFOBJECTS=40000\r\n[EOS]\r\n";
    WriteText(temp / "damaged.ini", damaged);
    ASSERT_EQ(RunCli("catalogue write " + Quoted(temp / "objects.ini")).exitCode, 0);
    const std::string catalogue = ReadText(temp / "objects.ini");

    // Without --default, get must fail for a missing key and a missing file alike. Writing a
    // catalogue over an existing file is refused, with --force named in the message.
    const struct {
        std::string arguments;
        std::string says;
    } cases[] = {
        {"settings set " + Quoted(temp / "broken.cfg") + " options path y", "line 3"},
        {"settings set " + Quoted(temp / "no" / "tervale.cfg") + " options path y", "tervale.cfg"},
        {"settings get " + Quoted(temp / "broken.cfg") + " options missing", "MISSING"},
        {"settings get " + Quoted(temp / "none.cfg") + " options path", "none.cfg"},
        {"catalogue write " + Quoted(temp / "objects.ini"), "--force"},
        {"catalogue list " + Quoted(temp / "none.ini"), "none.ini"},
        {"catalogue list " + Quoted(temp / "damaged.ini"), "damaged"},
    };
    for (const auto& c : cases) {
        const CliRun run = RunCli(c.arguments);
        EXPECT_NE(run.exitCode, 0) << c.arguments;
        EXPECT_NE(run.output.find(c.says), std::string::npos) << run.output;
    }
    EXPECT_EQ(ReadText(temp / "broken.cfg"), broken);
    EXPECT_EQ(ReadText(temp / "damaged.ini"), damaged);
    EXPECT_EQ(ReadText(temp / "objects.ini"), catalogue);
    // Only the three files made above may remain: no file created under a missing name and no
    // leftover of a failed write.
    EXPECT_EQ(CountEntries(temp.Path()), 3);
}

} // namespace
} // namespace tervale::test
