// The testing aid --quit-after-first-paint, on the built editor started as a
// program of its own: it ends by itself once the level is painted, and a
// start that has settled its program folder writes nothing there.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "EditorSandbox.h"
#include "TempFolder.h"

namespace {

namespace fs = std::filesystem;
using tervale::test::ReadBytes;

using tervale::test::EditorSandbox;

// Every file of a folder with its bytes.
std::map<std::string, std::vector<std::uint8_t>> Contents(const fs::path& folder)
{
    std::map<std::string, std::vector<std::uint8_t>> contents;
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
        if (entry.is_regular_file() && entry.path().filename() != "tervale") {
            contents[fs::relative(entry.path(), folder).string()] = ReadBytes(entry.path());
        }
    }
    return contents;
}

TEST(QuitAfterFirstPaintTest, TheEditorEndsOnceTheLevelIsPaintedAndWritesNothing)
{
    tervale::test::TempFolder temp;
    const fs::path program = temp / "program";
    const EditorSandbox sandbox(temp.Path(), program);
    // The program folder is the executable's own.
    fs::copy_file(TERVALE_APP, program / "tervale");
    const std::string environment = sandbox.Environment();

    // The first start makes the catalogue and lists the level as recent.
    tervale::test::CliRun run = EditorSandbox::RunToFirstPaint(program / "tervale", environment);
    ASSERT_EQ(run.exitCode, 0) << run.output;
    const auto settled = Contents(temp.Path());
    run = EditorSandbox::RunToFirstPaint(program / "tervale", environment);
    ASSERT_EQ(run.exitCode, 0) << run.output;
    // No window layout, no last session, no autosave: nothing of an exit.
    EXPECT_EQ(Contents(temp.Path()), settled);
}

} // namespace
