/*
 * File access is tested against real files in temporary folders: finding a path whose letter case
 * differs from the disk, and reading the start of a file with or without the file being there.
 */
#include <gtest/gtest.h>

#include "TempFolder.h"
#include "files/FileSystem.h"

namespace tervale::files {
namespace {

namespace fs = std::filesystem;

// Needs a file system that tells case apart, since two of the files differ in nothing else.
TEST(FileSystemTest, PathsAreMatchedComponentByComponentWithoutCase)
{
    test::TempFolder temp;
    fs::create_directories(temp / "Ann" / "Games" / "levels");
    test::WriteBytes(temp.Path() / "Ann" / "Games" / "levels" / "LEVL2001.DAT", {1});
    test::WriteBytes(temp.Path() / "Ann" / "Games" / "levels" / "levl2002.dat", {1});
    test::WriteBytes(temp.Path() / "Ann" / "Games" / "levels" / "LEVL2002.DAT", {1});
    const fs::path base = temp.Path();
    // Components that exist take their spelling from the disk, and from the first one not found
    // the path stays as asked. So ann becomes Ann even when other does not exist below it.
    const struct {
        fs::path asked;
        fs::path found;
    } cases[] = {
        {base / "ann/games/levels/levl2001.DAT", base / "Ann/Games/levels/LEVL2001.DAT"},
        {base / "Ann/Games/levels/LEVL2001.DAT", base / "Ann/Games/levels/LEVL2001.DAT"},
        {base / "ANN/games/levels/levl2002.dat", base / "Ann/Games/levels/levl2002.dat"}, // exact name wins
        {base / "ann/games/levels/Levl2002.Dat", base / "Ann/Games/levels/LEVL2002.DAT"}, // first in sorted order
        {base / "ann/games/levels/new.DAT", base / "Ann/Games/levels/new.DAT"},
        {base / "ann/other/levl2001.DAT", base / "Ann/other/levl2001.DAT"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ResolvePathNoCase(c.asked), c.found) << c.asked;
    }
}

TEST(FileSystemTest, ReadFilePrefixReadsAtMostWhatIsAsked)
{
    test::TempFolder temp;
    test::WriteBytes(temp / "f", {1, 2, 3, 4});
    const FileBytes two = ReadFilePrefix(temp / "f", 2, OpenMode::ReadOnly);
    EXPECT_TRUE(two.ok);
    EXPECT_EQ(two.bytes, (std::vector<std::uint8_t>{1, 2}));
    // Asking for more than the file holds is no error; the four bytes there are returned.
    EXPECT_EQ(ReadFilePrefix(temp / "f", 10, OpenMode::ReadOnly).bytes.size(), 4U);
    const FileBytes missing = ReadFilePrefix(temp / "g", 10, OpenMode::ReadOnly);
    EXPECT_FALSE(missing.ok);
    EXPECT_FALSE(missing.error.empty());
    // For the editor a missing file in an existing folder reads as empty, and is not made.
    const FileBytes empty = ReadFilePrefix(temp / "g", 10, OpenMode::ReadWriteOrEmpty);
    EXPECT_TRUE(empty.ok);
    EXPECT_TRUE(empty.missing);
    EXPECT_FALSE(fs::exists(temp / "g"));
    // A missing folder still fails in this mode: only the file itself may be absent.
    EXPECT_FALSE(ReadFilePrefix(temp / "no-folder" / "g", 10, OpenMode::ReadWriteOrEmpty).ok);
}

} // namespace
} // namespace tervale::files
