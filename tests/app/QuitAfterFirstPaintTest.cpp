// The testing aid --quit-after-first-paint, on the built editor started as a
// program of its own: it ends by itself once the level is painted, and a
// start that has settled its program folder writes nothing there.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "CommandRun.h"
#include "LevelBytes.h"
#include "TempFolder.h"
#include "TextFiles.h"

namespace {

namespace fs = std::filesystem;
using tervale::test::ReadBytes;
using tervale::test::WriteText;

using EditorRun = tervale::test::CliRun;

// exitCode is -1 when the program did not exit by itself.
EditorRun RunEditor(const fs::path& editor, const std::string& environment)
{
    // A program that never quits is ended after a minute and reported as such.
    EditorRun run = tervale::test::RunCommandAsIs("env -u WAYLAND_DISPLAY " + environment + " timeout -s KILL 60 '" +
                                                  editor.string() + "' --quit-after-first-paint 2>&1");
    if (run.exitCode == 137) {
        run.exitCode = -1;
    }
    return run;
}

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
    const fs::path prefix = temp / "prefix";
    const fs::path game = prefix / "drive_c" / "game";
    const fs::path program = temp / "program";
    fs::create_directories(game / "levels");
    fs::create_directories(prefix / "dosdevices");
    fs::create_directories(program);
    fs::create_directory_symlink("../drive_c", prefix / "dosdevices" / "c:");
    WriteText(prefix / "system.reg", "WINE REGISTRY Version 2\n"
                                     ";; All keys relative to \\\\Machine\n"
                                     "\n"
                                     "[Software\\\\Quillfen Productions Ltd\\\\Quarrow: The Beginning] 1700000000\n"
                                     "\"InstallPath\"=\"C:\\\\game\\\\\"\n");
    WriteText(game / "d3dquarr.exe", "MZ");
    tervale::test::WriteBytes(game / "levels" / "levl2001.DAT", tervale::test::SampleDat());
    tervale::test::WriteBytes(game / "levels" / "levl2001.HDR", tervale::test::SampleHdr());
    WriteText(program / "tervale.cfg", "[SECTION=OPTIONS]\r\nPATH=" + game.string() + "\r\n[EOS]\r\n");
    // The program folder is the executable's own.
    fs::copy_file(TERVALE_APP, program / "tervale");
    const std::string environment = "QT_QPA_PLATFORM=offscreen WINEPREFIX='" + prefix.string() + "'";

    // The first start makes the catalogue and lists the level as recent.
    EditorRun run = RunEditor(program / "tervale", environment);
    ASSERT_EQ(run.exitCode, 0) << run.output;
    const auto settled = Contents(temp.Path());
    run = RunEditor(program / "tervale", environment);
    ASSERT_EQ(run.exitCode, 0) << run.output;
    // No window layout, no last session, no autosave: nothing of an exit.
    EXPECT_EQ(Contents(temp.Path()), settled);
}

} // namespace
