/*
 * Tests loading and saving a level, which is a pair of files, .DAT and .HDR, sharing one name.
 * Most tests write sample bytes into a temporary folder, load them through a LevelSession, change
 * the level in memory, save it, and compare the bytes on disk. The session's host records status
 * texts, messages, the caption and redraws, so what the user would see is checked too. The later
 * tests cover missing files, files that may not be written, and names spelled in another case.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <optional>
#include <tuple>

#include <unistd.h>

#include "LevelBytes.h"
#include "LevelSession.h"
#include "TempFolder.h"
#include "Unprivileged.h"

namespace tervale::test {
namespace {

namespace fs = std::filesystem;
using level::dat::FileSize;

// Each test gets a fresh folder and session, so no level state carries over. Load and Save take
// the path without an extension; Dat and Hdr name the two files for the test's own reading and
// writing.
class LevelFilesTest : public ::testing::Test {
protected:
    std::string LevelPath(const std::string& name = "levl2001") const { return (folder / name).string(); }
    fs::path Dat(const std::string& name = "levl2001") const { return folder / (name + ".DAT"); }
    fs::path Hdr(const std::string& name = "levl2001") const { return folder / (name + ".HDR"); }

    TempFolder folder;
    LevelSession session;
};

TEST_F(LevelFilesTest, LoadThenSaveOfAValidPairIsByteIdentical)
{
    const auto dat = SampleDat();
    const auto hdr = SampleHdr();
    WriteBytes(Dat(), dat);
    WriteBytes(Hdr(), hdr);
    // An unusual mode, 0640, shows that the save carries the old file's permissions over instead
    // of giving the file default ones.
    fs::permissions(Dat(), fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);

    ASSERT_TRUE(session.Load(LevelPath()).ok);
    EXPECT_EQ(session.state.Level.Header.ScriptText(1), "7");
    EXPECT_EQ(session.state.Level.Header.MaskText(0), "3");
    ASSERT_TRUE(session.Save(LevelPath()).ok);

    EXPECT_EQ(ReadBytes(Dat()), dat);
    EXPECT_EQ(ReadBytes(Hdr()), hdr);
    // The mask leaves just the read, write and execute bits, so set-id and sticky bits do not take
    // part in the comparison.
    EXPECT_EQ(fs::status(Dat()).permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    // Two entries means that the save left no temporary, journal or lock file beside the pair.
    EXPECT_EQ(CountEntries(folder.Path()), 2);
}

TEST_F(LevelFilesTest, LoadReportsProgressCaptionAndRedraws)
{
    WriteBytes(Dat(), SampleDat());
    WriteBytes(Hdr(), SampleHdr());
    const std::string path = LevelPath();
    ASSERT_TRUE(session.Load(path).ok);

    // The whole list is compared, so an extra, missing or reordered text fails: one opening text,
    // ten steps from 10 to 100 percent, and the closing one.
    std::vector<std::string> expected{"Loading " + path + "..."};
    for (int percent = 10; percent <= 100; percent += 10) {
        expected.push_back("Loading " + path + " (" + std::to_string(percent) + " %)...");
    }
    expected.push_back(path + " loaded!");
    EXPECT_EQ(session.host.statusTexts, expected);
    std::string upper = path;
    for (char& c : upper) {
        // toupper is undefined for negative values, which a plain char can hold for bytes above
        // 127; hence the cast.
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    }
    EXPECT_EQ(session.host.caption, upper + " - Tervale");
    EXPECT_EQ(session.host.redrawCount, 1);
    EXPECT_EQ(session.state.Level.CurrentLevelPath, path);
}

TEST_F(LevelFilesTest, HeightsLieTransposedAndTheRedrawClampsThem)
{
    auto dat = SampleDat();
    // Indices count from 1, and the first one selects a run of 128 two-byte heights: ((3 - 1) *
    // 128 + (5 - 1)) * 2 = 520. With the indices swapped the offset would be 1028, so a transposed
    // read would exchange the two values set below.
    ASSERT_EQ(level::dat::HeightOffset(3, 5), 520U);
    PutHeight(dat, 3, 5, -7);
    PutHeight(dat, 5, 3, 900);
    WriteBytes(Dat(), dat);
    session.host.onRedraw = nullptr; // no redraw: the value stays as loaded
    ASSERT_TRUE(session.Load(LevelPath()).ok);
    EXPECT_EQ(session.state.Level.Map.Heights(3, 5), -7);
    EXPECT_EQ(session.state.Level.Map.Heights(5, 3), 900);

    // This session keeps its redraw handler, and the same file now gives 0 instead of -7: the
    // clamping belongs to the redraw, not to the reading of the file.
    LevelSession drawn;
    ASSERT_TRUE(drawn.Load(LevelPath()).ok);
    EXPECT_EQ(drawn.state.Level.Map.Heights(3, 5), 0);
}

TEST_F(LevelFilesTest, LongDatIsCutToLengthKeepingItsUninterpretedRanges)
{
    const auto dat = PatternBytes(200000, 5);
    WriteBytes(Dat(), dat);
    WriteBytes(Hdr(), SampleHdr());
    ASSERT_TRUE(session.Load(LevelPath()).ok);
    ASSERT_TRUE(session.Save(LevelPath()).ok);

    const auto saved = ReadBytes(Dat());
    ASSERT_EQ(saved.size(), FileSize);
    // Heights fill the first 128 * 128 * 2 = 32768 bytes, and the 1000 records of 55 bytes run
    // from 81987 to 136987. The bytes between and after them have no meaning to the level, so they
    // must come through a save unchanged. The heights are not compared, as the redraw may clamp
    // them.
    EXPECT_TRUE(std::equal(saved.begin() + 32768, saved.begin() + 81987, dat.begin() + 32768));
    EXPECT_TRUE(std::equal(saved.begin() + 136987, saved.end(), dat.begin() + 136987));
}

// Nothing is loaded first, so there are no old bytes to carry over, and the ranges the level does
// not interpret must be filled with zeros.
TEST_F(LevelFilesTest, SavingWithoutADatWritesZerosOutsideHeightsAndRecords)
{
    session.state.Level.Map.Fill(300);
    session.state.Level.Objects.Record(1000).UnitId1 = 8;
    ASSERT_TRUE(session.Save(LevelPath()).ok);

    const auto saved = ReadBytes(Dat());
    ASSERT_EQ(saved.size(), FileSize);
    // Heights are stored low byte first: 300 is 0x012C, so the first byte is 0x2C, or 44.
    EXPECT_EQ(saved[0], 300 & 0xFF);
    // Record 1000 is the last one and starts 999 records of 55 bytes after 81987.
    EXPECT_EQ(saved[81987 + 999 * 55], 8);
    EXPECT_TRUE(std::all_of(saved.begin() + 32768, saved.begin() + 81987, [](auto b) { return b == 0; }));
    EXPECT_TRUE(std::all_of(saved.begin() + 136987, saved.end(), [](auto b) { return b == 0; }));
    const auto hdr = ReadBytes(Hdr());
    ASSERT_EQ(hdr.size(), 96U);
    EXPECT_EQ(hdr[89], 0); // the header texts of a fresh level: scripts "0", masks "1", "2", "4", "8"
    EXPECT_EQ(hdr[95], 8);
}

TEST_F(LevelFilesTest, SaveChangesExactlyTheOwnedHeaderBytes)
{
    WriteBytes(Dat(), SampleDat());
    const auto hdr = SampleHdr(300);
    WriteBytes(Hdr(), hdr);
    ASSERT_TRUE(session.Load(LevelPath()).ok);
    level::LevelHeader& header = session.state.Level.Header;
    // These texts test the conversion to one byte each: a leading number is taken and the rest
    // dropped, so "12abc" gives 12 and "2.5" gives 2, while an empty text gives 0.
    header.ScriptText(1) = "200";
    header.ScriptText(2) = "1";
    header.ScriptText(3) = "2";
    header.MaskText(0) = "12abc";
    header.MaskText(1) = "";
    header.MaskText(2) = "2.5";
    header.MaskText(3) = "9";
    session.state.Level.Objects.Record(3).Player = level::Player::Red; // the only Green one before
    // After this loop no record is Green, so the saved player count has to come from the changed
    // objects. Slots run from 1 to 1000.
    for (int slot = 1; slot <= 1000; ++slot) {
        if (session.state.Level.Objects.Record(slot).Player == level::Player::Green) {
            session.state.Level.Objects.Record(slot).Player = level::Player::Blue;
        }
    }
    ASSERT_TRUE(session.Save(LevelPath()).ok);

    const auto saved = ReadBytes(Hdr());
    ASSERT_EQ(saved.size(), hdr.size());
    for (std::size_t i = 0; i < saved.size(); ++i) {
        // A save owns offsets 88 to 95: the player count, three script bytes and four mask bytes.
        // Everything else, including the tail of this 300-byte header, must stay as it was.
        if (i < 88 || i > 95) {
            ASSERT_EQ(saved[i], hdr[i]) << "offset " << i;
        }
    }
    const std::vector<std::uint8_t> owned(saved.begin() + 88, saved.begin() + 96);
    const auto expectedCount = level::PlayerCount(session.state.Level.Objects);
    EXPECT_EQ(owned, (std::vector<std::uint8_t>{expectedCount, 200, 1, 2, 12, 0, 2, 9}));
}

// A level may be opened with either file or both missing, as long as the folder exists. The load
// only reports what is missing; creating files is left to the save.
TEST_F(LevelFilesTest, OpeningCreatesNoFileAndTheFirstSaveMakesTheMissingOnes)
{
    const struct {
        bool dat;
        bool hdr;
        const char* notice; // the status text naming what is missing
    } cases[] = {
        {false, false, "new.HDR does not exist yet: the first save makes it"},
        {true, false, "new.HDR does not exist yet: the first save makes it"},
        {false, true, "new.DAT does not exist yet: the level starts empty, and the first save makes the file"},
    };
    for (const auto& c : cases) {
        // The save at the end of the previous round made both files, so they are removed before
        // this case sets up its own. Removing a file that is not there is no error.
        fs::remove(Dat("new"));
        fs::remove(Hdr("new"));
        if (c.dat) {
            WriteBytes(Dat("new"), SampleDat());
        }
        if (c.hdr) {
            WriteBytes(Hdr("new"), SampleHdr());
        }
        LevelSession opened;
        // The level is filled with other values before the load, so the checks below show that a
        // missing .DAT really empties it rather than leaving the old map and objects.
        opened.state.Level.Map.Fill(77);
        opened.state.Level.Objects.Record(5).UnitId1 = 3;
        const level::FileResult loaded = opened.Load(LevelPath("new"));
        ASSERT_TRUE(loaded.ok) << loaded.error;
        EXPECT_EQ(fs::exists(Dat("new")), c.dat) << "opening made a .DAT";
        EXPECT_EQ(fs::exists(Hdr("new")), c.hdr) << "opening made a .HDR";
        EXPECT_NE(std::find(loaded.notices.begin(), loaded.notices.end(), c.notice), loaded.notices.end()) << c.notice;
        // The notice has to be the last status text, or the closing "loaded!" text would hide it
        // from the user.
        EXPECT_EQ(opened.host.statusTexts.back(), loaded.notices.back());
        if (!c.dat) {
            EXPECT_EQ(opened.state.Level.Map.Heights(64, 64), 0);
            EXPECT_TRUE(opened.state.Level.Objects.Record(5).IsFree());
        }
        if (!c.hdr) {
            EXPECT_EQ(opened.state.Level.Header.ScriptText(2), "0");
        }

        ASSERT_TRUE(opened.Save(LevelPath("new")).ok);
        EXPECT_EQ(fs::file_size(Dat("new")), FileSize);
        EXPECT_TRUE(fs::exists(Hdr("new")));
        EXPECT_EQ(opened.host.statusTexts.back(), "Saved " + LevelPath("new"));
    }
}

// Here the folder itself is missing, which is an error and not a new level. The user gets one
// message, the details go to the status text and the result, and the session stays without a
// current level or a redraw.
TEST_F(LevelFilesTest, LoadFailureShowsFoutAndNamesTheFile)
{
    const std::string path = (folder / "no-such-folder" / "levl2001").string();
    const level::FileResult result = session.Load(path);
    EXPECT_FALSE(result.ok);
    ASSERT_EQ(session.host.messages.size(), 1U);
    EXPECT_EQ(session.host.messages[0].text, "Fout!");
    EXPECT_NE(result.error.find("levl2001.DAT"), std::string::npos);
    EXPECT_NE(session.host.statusTexts.back().find("No such file"), std::string::npos);
    EXPECT_TRUE(session.state.Level.CurrentLevelPath.empty());
    EXPECT_EQ(session.host.redrawCount, 0);

    // Read-only loading never creates a missing pair.
    LevelSession reader;
    // The same missing pair opens as an empty level in the default mode; in read-only mode the
    // load fails instead.
    EXPECT_FALSE(reader.Load(LevelPath("absent"), level::LoadMode::ReadOnly).ok);
    EXPECT_FALSE(fs::exists(Dat("absent")));
    EXPECT_FALSE(fs::exists(Hdr("absent")));
}

TEST_F(LevelFilesTest, ALevelTheUserMayNotWriteOpensForViewingAndIsNotWritten)
{
    using fs::perms;
    const perms writableMode = perms::owner_read | perms::owner_write | perms::group_read | perms::others_read;
    const perms readOnlyMode = perms::owner_read | perms::group_read | perms::others_read;
    // Others may write, the owner may not: the owner's bit decides, for root too.
    const perms ownerReadOnlyMode = readOnlyMode | perms::group_write | perms::others_write;
    // One unwritable file makes the whole pair read-only, since a save writes both. A missing file
    // does not count as unwritable, so a writable .DAT without a .HDR still opens for editing.
    const struct {
        std::optional<perms> dat; // nothing: the file is missing
        std::optional<perms> hdr;
        bool readOnly;
    } cases[] = {
        {writableMode, writableMode, false},
        {readOnlyMode, readOnlyMode, true},
        {readOnlyMode, writableMode, true},
        {writableMode, readOnlyMode, true},
        {ownerReadOnlyMode, writableMode, true},
        {readOnlyMode, std::nullopt, true}, // the missing .HDR still reads as empty
        {std::nullopt, readOnlyMode, true},
        {writableMode, std::nullopt, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.dat ? "dat " : "no dat ") + (c.hdr ? "hdr " : "no hdr ") +
                     (c.readOnly ? "read-only" : "writable"));
        std::vector<fs::path> present;
        for (const auto& [file, mode, bytes] :
             {std::tuple{Dat(), c.dat, SampleDat()}, std::tuple{Hdr(), c.hdr, SampleHdr()}}) {
            if (fs::exists(file)) {
                fs::permissions(file, perms::owner_all);
                fs::remove(file);
            }
            if (mode) {
                WriteBytes(file, bytes);
                // The mode is set after the bytes are written, because an ordinary user could not
                // write to the file once it is read-only.
                fs::permissions(file, *mode);
                present.push_back(file);
            }
        }
        LevelSession opened;
        const level::FileResult loaded = opened.Load(LevelPath());
        ASSERT_TRUE(loaded.ok) << loaded.error;
        EXPECT_EQ(opened.state.Level.ReadOnly, c.readOnly);
        EXPECT_EQ(opened.host.caption, level::LevelCaption(LevelPath(), c.readOnly));
        if (c.hdr) {
            EXPECT_EQ(opened.state.Level.Header.ScriptText(1), "7");
        }

        // A read-only file is not written, whoever runs the save.
        opened.state.Level.Map.Fill(300);
        const level::FileResult saved = opened.Save(LevelPath());
        EXPECT_EQ(saved.ok, !c.readOnly) << saved.error;
        if (c.readOnly) {
            EXPECT_NE(saved.error.find("is read-only"), std::string::npos) << saved.error;
            // A refused save neither creates the missing half of the pair nor leaves a temporary
            // file.
            EXPECT_EQ(CountEntries(folder.Path()), static_cast<std::ptrdiff_t>(present.size()));
            if (c.dat) {
                // The map was filled with 300 before the save, so unchanged bytes show that
                // nothing reached the disk, even where the .DAT itself was writable and only the
                // .HDR was not.
                EXPECT_EQ(ReadBytes(Dat()), SampleDat());
            }
        }
    }
    EXPECT_EQ(level::LevelCaption("/levels/levl2001", true), "/LEVELS/LEVL2001 - Tervale (read-only)");
}

TEST_F(LevelFilesTest, AnOrdinaryUserOpensALevelHeMayNotWrite)
{
    WriteBytes(Dat(), SampleDat());
    WriteBytes(Hdr(), SampleHdr());
    // Lets a user other than the folder's owner enter and list it; without this the load would
    // fail on the folder before the file modes mattered. Adding the bits keeps the owner's own.
    fs::permissions(folder.Path(), fs::perms::others_read | fs::perms::others_exec, fs::perm_options::add);
    const struct {
        fs::perms mode;
        bool readOnly;
    } cases[] = {
        {fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read, true},
        // Root's own file, which only root may write.
        {fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read | fs::perms::others_read,
         ::geteuid() == 0},
    };
    for (const auto& c : cases) {
        fs::permissions(Dat(), c.mode);
        fs::permissions(Hdr(), c.mode);
        // The result comes back as a number: 0 when the level opened with the expected read-only
        // state and its header text, 1 or 2 otherwise.
        const int outcome = RunUnprivileged([&] {
            LevelSession opened;
            const level::FileResult loaded = opened.Load(LevelPath());
            if (!loaded.ok) {
                return 1;
            }
            return opened.state.Level.ReadOnly == c.readOnly && opened.state.Level.Header.ScriptText(1) == "7" ? 0 : 2;
        });
        EXPECT_EQ(outcome, 0) << "1: not opened, 2: opened wrongly";
    }
}

TEST_F(LevelFilesTest, NamesAreMatchedWithoutRegardToCase)
{
    fs::create_directories(folder / "Games" / "Levels");
    const fs::path dat = folder / "Games" / "Levels" / "LEVL2001.DAT";
    const fs::path hdr = folder / "Games" / "Levels" / "Levl2001.hdr";
    WriteBytes(dat, SampleDat());
    WriteBytes(hdr, SampleHdr());
    // No file or folder has this spelling, so each part of the path below the temporary folder has
    // to be matched without regard to case.
    const std::string lowered = (folder / "games" / "levels" / "levl2001").string();

    ASSERT_TRUE(session.Load(lowered).ok);
    EXPECT_EQ(session.state.Level.Header.ScriptText(1), "7");
    session.state.Level.Header.ScriptText(1) = "8";
    ASSERT_TRUE(session.Save(lowered).ok);
    // Offset 89 holds the first script byte. Finding 8 there shows that the save wrote to the
    // existing file under its own spelling.
    EXPECT_EQ(ReadBytes(hdr)[89], 8);
    // Still two entries, and no lower-case folder: the save did not create a second pair beside
    // the first.
    EXPECT_EQ(CountEntries(folder / "Games" / "Levels"), 2);
    EXPECT_FALSE(fs::exists(folder / "games"));

    // With only the .DAT there, the new .HDR takes the .DAT's spelling.
    fs::remove(hdr);
    ASSERT_TRUE(session.Save(lowered).ok);
    // Both the name and the upper-case extension follow LEVL2001.DAT, not the lower-case path
    // given to Save nor the removed Levl2001.hdr.
    EXPECT_TRUE(fs::exists(folder / "Games" / "Levels" / "LEVL2001.HDR"));
}

} // namespace
} // namespace tervale::test
