/*
 * Checks the list of recently opened levels, first in memory and then through a settings file.
 * Adding puts a path at the front, drops its older copy and cuts the list to eight; Write stores
 * the paths as numbered keys that Read turns back into the same order.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "TempFolder.h"
#include "settings/RecentLevels.h"
#include "settings/SettingsReader.h"

namespace tervale::test {
namespace {

using settings::RecentLevels;

TEST(RecentLevelsTest, NewestFirstWithoutRepeatsAndAtMostEight)
{
    RecentLevels recent;
    for (int i = 1; i <= 10; ++i) {
        recent.Add("/levels/l" + std::to_string(i));
    }
    recent.Add("/levels/l5"); // opened again: back to the top, not twice
    recent.Add("/levels/with\nbreak");
    recent.Add("");
    // After ten additions l10 to l3 remain, and l5 then moves to the front. The path with a line
    // break and the empty one leave no trace.
    const std::vector<std::string> expected = {"/levels/l5", "/levels/l10", "/levels/l9", "/levels/l8",
                                               "/levels/l7", "/levels/l6",  "/levels/l4", "/levels/l3"};
    EXPECT_EQ(recent.Paths(), expected);
    recent.Remove("/levels/l9");
    EXPECT_EQ(recent.Paths().size(), 7U);
}

TEST(RecentLevelsTest, TheListLivesInItsOwnSectionOfTheSettingsFile)
{
    TempFolder folder;
    const auto file = folder / "tervale.cfg";
    const std::string before = "[SECTION=OPTIONS]\r\nPATH=/games/q3/\r\n[EOS]\r\n";
    WriteBytes(file, std::vector<std::uint8_t>(before.begin(), before.end()));

    RecentLevels recent;
    recent.Add("/levels/a");
    recent.Add("/levels/b b=c");
    ASSERT_TRUE(recent.Write(file).ok);
    EXPECT_EQ(RecentLevels::Read(file).Paths(), recent.Paths());
    // Numbering starts at 0, so LEVEL1 holds the second newest path, here the one added first.
    EXPECT_EQ(settings::ReadSetting(file, "RECENT", "LEVEL1", ""), "/levels/b b=c");
    EXPECT_EQ(settings::ReadSetting(file, "options", "path", ""), "/games/q3/");

    // A shorter list clears the keys it no longer uses.
    recent.Remove("/levels/b b=c");
    ASSERT_TRUE(recent.Write(file).ok);
    EXPECT_EQ(RecentLevels::Read(file).Paths(), std::vector<std::string>{"/levels/a"});
    EXPECT_TRUE(RecentLevels::Read(folder / "missing.cfg").Paths().empty());
}

} // namespace
} // namespace tervale::test
