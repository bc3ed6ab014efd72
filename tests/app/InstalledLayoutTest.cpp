// The programs as `cmake --install` lays them out: installed into a prefix of
// the test's own, the command-line tool reads the first-run pack under
// share/tervale, and the editor starts with everything it links (Qt's
// network library among them) and paints the level.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "EditorSandbox.h"
#include "TempFolder.h"

namespace {

namespace fs = std::filesystem;
using tervale::test::EditorSandbox;

TEST(InstalledLayoutTest, TheInstalledProgramsFindTheirFilesAndTheEditorStarts)
{
    tervale::test::TempFolder temp;
    const fs::path installed = temp / "installed";
    const tervale::test::CliRun install = tervale::test::RunCommandAsIs(
        "'" TERVALE_CMAKE "' --install '" TERVALE_BUILD_DIR "' --prefix '" + installed.string() + "' 2>&1");
    ASSERT_EQ(install.exitCode, 0) << install.output;
    ASSERT_TRUE(fs::is_regular_file(installed / "share" / "tervale" / "help" / "index.html"));

    // The prefix is the test's, so the program folder is the executable's
    // own. The pictures a first start unpacks (after asking the user) are
    // unpacked from the installed pack by the installed tool instead.
    const fs::path program = installed / "bin";
    const fs::path pack = installed / "share" / "tervale" / "data.kiv";
    for (const char* picture :
         {"splash.gif", "toolbar1.gif", "toolbar2.gif", "ok.gif", "save.gif", "create.gif", "delete.gif"}) {
        const tervale::test::CliRun extract = tervale::test::RunCommandAsIs(
            "'" + (program / "tervale-cli").string() + "' pack extract '" + pack.string() + "' " + picture + " '" +
            (program / picture).string() + "' 2>&1");
        ASSERT_EQ(extract.exitCode, 0) << picture << ": " << extract.output;
    }
    const EditorSandbox sandbox(temp.Path(), program);
    const tervale::test::CliRun run = EditorSandbox::RunToFirstPaint(program / "tervale", sandbox.Environment());
    ASSERT_EQ(run.exitCode, 0) << run.output;
}

} // namespace
