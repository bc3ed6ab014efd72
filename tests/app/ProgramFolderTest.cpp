/*
 * Checks which of two candidate folders is picked, using temporary directories for both.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "TempFolder.h"
#include "shell/ProgramFolder.h"

namespace tervale::app {
namespace {

TEST(ProgramFolderTest, WritableExecutableFolderElseTheUsersDataFolder)
{
    test::TempFolder temp;
    EXPECT_EQ(ProgramFolder(temp.Path(), temp / "data"), temp.Path());
    EXPECT_EQ(ProgramFolder(temp / "missing", temp / "data" / "Tervale"), temp / "data" / "Tervale");
    // The test never makes this folder, so the call has to.
    EXPECT_TRUE(std::filesystem::is_directory(temp / "data" / "Tervale"));
}

} // namespace
} // namespace tervale::app
