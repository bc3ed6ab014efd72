/*
 * Runs the command-line program as a user would and judges it by its exit code, its printed text
 * and the bytes it leaves on disk. Each test starts from a level that the fixture has just made
 * with a fixed seed in a temporary folder, then generates or filters that level, a copy of it or a
 * new one. Repeatability is tested by running the same arguments twice from equal starts and
 * comparing the resulting files, so few expected bytes are written down here.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>

#include "CliRun.h"
#include "TempFolder.h"

namespace tervale::test {
namespace {

namespace fs = std::filesystem;

// The heights of a .DAT file: 128 × 128 16-bit values at its start.
std::vector<std::uint8_t> HeightBytes(const fs::path& dat)
{
    // The first 128 * 128 * 2 = 32768 bytes are copied without a length check, so the file must be
    // at least that long.
    const auto bytes = ReadBytes(dat);
    return {bytes.begin(), bytes.begin() + 128 * 128 * 2};
}

class TerrainCommandsTest : public ::testing::Test {
protected:
    // A failed ASSERT here keeps the test body from running, so no test works on a half-made
    // sample.
    void SetUp() override { ASSERT_EQ(RunCli("sample " + Quoted(temp / "Sample") + " --seed 3").exitCode, 0); }
    void CopySample(const std::string& name)
    {
        // copy_file throws when the target exists, so each name can be used once per test.
        fs::copy_file(temp / "Sample.DAT", temp / (name + ".DAT"));
        fs::copy_file(temp / "Sample.HDR", temp / (name + ".HDR"));
    }
    TempFolder temp;
};

TEST_F(TerrainCommandsTest, GenerateShowsEachPhaseAndRepeatsWithTheSameSeed)
{
    const std::string inputs = " --seed 8 --islands 2 --lands 1 --filters 2.5 --forests 1 --wildmen 1";
    const CliRun run = RunCli("generate " + Quoted(temp / "new") + inputs);
    ASSERT_EQ(run.exitCode, 0) << run.output;
    // The counters follow from the inputs: 2 islands end at 2/2, and 2.5 filters still show a
    // whole step, 2/2.5. Only the presence of the lines is checked, not their order.
    for (const std::string line :
         {"Phase 1: Delete Old Map\n", "Phase 2: Creating Island: 2/2\n", "Phase 3: Creating Land 1/1\n",
          "Phase 4: Filtering... (2/2.5)\n", "Phase 5: Planting Forests... (1/1)\n",
          "Phase 6: Placing Wildmen... (1/1)\n", "Phase 7: Placing Shamans... (1/4)\n"}) {
        EXPECT_NE(run.output.find(line), std::string::npos) << line << run.output;
    }
    ASSERT_TRUE(fs::exists(temp / "new.DAT"));
    ASSERT_TRUE(fs::exists(temp / "new.HDR"));
    EXPECT_EQ(ReadBytes(temp / "new.DAT").size(), 192137U);

    ASSERT_EQ(RunCli("generate " + Quoted(temp / "again") + inputs).exitCode, 0);
    EXPECT_EQ(ReadBytes(temp / "again.DAT"), ReadBytes(temp / "new.DAT"));
    EXPECT_EQ(ReadBytes(temp / "again.HDR"), ReadBytes(temp / "new.HDR"));

    // Over an existing level: the same start and seed give the same files.
    CopySample("Copy");
    // This run overwrites Sample, so the copy has to be taken before it for both runs to start
    // alike.
    ASSERT_EQ(RunCli("generate " + Quoted(temp / "Sample") + inputs + " --players RG").exitCode, 0);
    ASSERT_EQ(RunCli("generate " + Quoted(temp / "Copy") + inputs + " --players RG").exitCode, 0);
    EXPECT_EQ(ReadBytes(temp / "Copy.DAT"), ReadBytes(temp / "Sample.DAT"));
}

TEST_F(TerrainCommandsTest, GenerateWithNothingToMakeWipesTheLevel)
{
    const CliRun run = RunCli("generate " + Quoted(temp / "Sample") +
                              " --islands 0 --lands 0 --filters 0 --forests 0 --wildmen 0 --no-shamans");
    ASSERT_EQ(run.exitCode, 0) << run.output;
    EXPECT_NE(run.output.find("Phase 1: Delete Old Map"), std::string::npos);
    // With every count at 0 and shamans off, no line of the second phase may be printed.
    EXPECT_EQ(run.output.find("Phase 2"), std::string::npos);
    EXPECT_EQ(HeightBytes(temp / "Sample.DAT"), std::vector<std::uint8_t>(128 * 128 * 2, 0));
}

TEST_F(TerrainCommandsTest, FiltersChangeTheLevelAsAskedAndRepeatWithTheSameSeed)
{
    const auto before = ReadBytes(temp / "Sample.DAT");
    for (const std::string filter : {"smooth", "relief", "spread", "delete-objects", "clear"}) {
        // Each filter gets its own copy, so every result is compared with the untouched sample and
        // not with the previous filter's output.
        CopySample(filter);
        const CliRun run = RunCli("filter " + Quoted(temp / filter) + " " + filter + " --seed 4");
        ASSERT_EQ(run.exitCode, 0) << filter << run.output;
        EXPECT_NE(ReadBytes(temp / (filter + ".DAT")), before) << filter;
    }
    EXPECT_EQ(HeightBytes(temp / "clear.DAT"), std::vector<std::uint8_t>(128 * 128 * 2, 0));
    const auto cleared = ReadBytes(temp / "clear.DAT");
    // Clearing touches the heights alone: from byte 32768 on, the file must match the sample. Only
    // the first range has an end, so the sample must be at least as long as the cleared file.
    EXPECT_TRUE(std::equal(cleared.begin() + 128 * 128 * 2, cleared.end(), before.begin() + 128 * 128 * 2));

    CopySample("relief2");
    ASSERT_EQ(RunCli("filter " + Quoted(temp / "relief2") + " relief --seed 4").exitCode, 0);
    EXPECT_EQ(ReadBytes(temp / "relief2.DAT"), ReadBytes(temp / "relief.DAT"));
}

TEST_F(TerrainCommandsTest, BadRequestsFailAndWriteNothing)
{
    const auto before = ReadBytes(temp / "Sample.DAT");
    // One case each for a missing level, an unknown filter and a bad player letter. In BX the
    // message has to single out the X.
    const struct {
        std::string arguments;
        std::string says;
    } cases[] = {
        {"filter " + Quoted(temp / "missing") + " smooth", "missing.DAT"},
        {"filter " + Quoted(temp / "Sample") + " sharpen", "sharpen"},
        {"generate " + Quoted(temp / "Sample") + " --players BX", "'X'"},
    };
    for (const auto& c : cases) {
        const CliRun run = RunCli(c.arguments);
        EXPECT_NE(run.exitCode, 0) << c.arguments;
        EXPECT_NE(run.output.find(c.says), std::string::npos) << run.output;
    }
    // A failed filter must not create the level it could not find.
    EXPECT_FALSE(fs::exists(temp / "missing.DAT"));
    EXPECT_EQ(ReadBytes(temp / "Sample.DAT"), before);
}

} // namespace
} // namespace tervale::test
