/*
 * Tests that write an autosave of a level, disturb files or their times on disk, and check what is
 * offered for recovery. The fixture loads a sample pair from a temporary folder into a session,
 * and the autosaves go to a data folder beside it. Whether FindRecovery finds something turns on
 * file times, so the tests set these by hand instead of waiting. A damaged autosave is still
 * found, with the reason in its Damage text.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "LevelBytes.h"
#include "LevelSession.h"
#include "TempFolder.h"
#include "autosave/Autosave.h"

namespace tervale::test {
namespace {

namespace fs = std::filesystem;

class AutosaveTest : public ::testing::Test {
protected:
    AutosaveTest()
    {
        fs::create_directories(folder / "levels");
        std::vector<std::uint8_t> dat = SampleDat();
        dat.back() = 0x77; // a byte the editor does not own
        WriteBytes(folder / "levels" / "levl.DAT", dat);
        WriteBytes(folder / "levels" / "levl.HDR", SampleHdr());
        // EXPECT, because an ASSERT returns from its function and does not compile in a
        // constructor.
        EXPECT_TRUE(session.Load(Level()).ok);
    }
    std::string Level() const { return (folder / "levels" / "levl").string(); }
    // The fixture does not create this folder, so Write has to make it.
    fs::path Data() const { return folder / "data"; }

    // Declared before the session, so it is ready first and destroyed last.
    TempFolder folder;
    LevelSession session;
};

TEST_F(AutosaveTest, TheAutosaveIsThePairASaveWouldWriteAndTheLevelIsLeftAlone)
{
    const auto dat = ReadBytes(folder / "levels" / "levl.DAT");
    const auto hdr = ReadBytes(folder / "levels" / "levl.HDR");
    // One change in the map, one in the objects and one in the header, so that an autosave missing
    // any of these parts differs from the save below.
    session.state.Level.Map.Heights(7, 8) = 901;
    session.state.Level.Objects.Record(3).UnitId1 = 42;
    session.state.Level.Header.ScriptText(2) = "9";
    // Write gets no level path, so it has to take it from the loaded level. It returns the error
    // text, empty on success.
    ASSERT_EQ(autosave::Write(Data(), session.state.Level), "");
    EXPECT_EQ(ReadBytes(folder / "levels" / "levl.DAT"), dat) << "an autosave wrote over the level";
    EXPECT_EQ(ReadBytes(folder / "levels" / "levl.HDR"), hdr);

    const autosave::AutosaveFiles files = autosave::FilesFor(Data(), Level());
    EXPECT_EQ(files.Dat, Data() / "autosave" / "levl.DAT");
    // Must come after the checks that the level was left alone, since it overwrites the pair. The
    // state is the one autosaved, so the bytes must match, the foreign last .DAT byte included.
    ASSERT_TRUE(session.Save(Level()).ok); // what a save makes of the same level
    EXPECT_EQ(ReadBytes(files.Dat), ReadBytes(folder / "levels" / "levl.DAT"));
    EXPECT_EQ(ReadBytes(files.Hdr), ReadBytes(folder / "levels" / "levl.HDR"));

    // A level variable that cannot be saved cannot be autosaved either.
    session.state.Level.Header.ScriptText(1) = "many";
    EXPECT_NE(autosave::Write(Data(), session.state.Level), "");
}

TEST_F(AutosaveTest, OnlyAnAutosaveNewerThanItsLevelIsOfferedForRecovery)
{
    EXPECT_FALSE(autosave::FindRecovery(Data(), Level()));
    session.state.Level.Map.Heights(7, 8) = 901;
    ASSERT_EQ(autosave::Write(Data(), session.state.Level), "");
    const autosave::AutosaveFiles files = autosave::FilesFor(Data(), Level());
    // The autosave's own time is the reference, not the clock, so the level is older or newer by
    // an exact amount.
    const auto now = fs::last_write_time(files.Dat);
    fs::last_write_time(folder / "levels" / "levl.DAT", now - std::chrono::minutes(5));
    const std::optional<autosave::Recovery> found = autosave::FindRecovery(Data(), Level());
    ASSERT_TRUE(found);
    EXPECT_EQ(found->Files.Base, (Data() / "autosave" / "levl").string());

    // Another level of the same name elsewhere is not offered this one's changes.
    EXPECT_FALSE(autosave::FindRecovery(Data(), (folder / "elsewhere" / "levl").string()));
    // Saved after the autosave: nothing to recover.
    fs::last_write_time(folder / "levels" / "levl.DAT", now + std::chrono::minutes(1));
    EXPECT_FALSE(autosave::FindRecovery(Data(), Level()));
    // Makes the level older again, so that the missing owner file is the one reason left for
    // finding nothing.
    fs::last_write_time(folder / "levels" / "levl.DAT", now - std::chrono::minutes(5));
    // An autosave cut short (its owner file is written last) is not one.
    fs::remove(files.Owner);
    EXPECT_FALSE(autosave::FindRecovery(Data(), Level()));

    // Writes the owner file anew, so that Remove has all three files to delete.
    ASSERT_EQ(autosave::Write(Data(), session.state.Level), "");
    autosave::Remove(Data(), Level());
    EXPECT_FALSE(fs::exists(files.Dat));
    EXPECT_FALSE(fs::exists(files.Hdr));
    EXPECT_FALSE(fs::exists(files.Owner));
}

TEST_F(AutosaveTest, AnAutosaveOfTheWrongSizesIsFoundDamagedWithTheReason)
{
    session.state.Level.Map.Heights(7, 8) = 901;
    ASSERT_EQ(autosave::Write(Data(), session.state.Level), "");
    const autosave::AutosaveFiles files = autosave::FilesFor(Data(), Level());
    const std::vector<std::uint8_t> dat = ReadBytes(files.Dat);
    const std::vector<std::uint8_t> hdr = ReadBytes(files.Hdr);
    const std::string datHolds = "; a level holds 192137 bytes";
    const std::string hdrHolds = "; a level's header holds at least 96 bytes";
    // The .DAT must have exactly 192137 bytes, so one more is damage too, while the .HDR just has
    // a lower bound of 96. When both are wrong, as with 10 and 10, the .DAT is named.
    const struct {
        std::size_t datSize;
        std::size_t hdrSize;
        std::string damage; // empty for a whole autosave
    } cases[] = {
        {dat.size(), hdr.size(), ""},
        {dat.size(), 96, ""}, // just the bytes the editor owns
        {1000, hdr.size(), "levl.DAT is 1000 bytes" + datHolds},
        {0, hdr.size(), "levl.DAT is 0 bytes" + datHolds},
        {dat.size() + 1, hdr.size(), "levl.DAT is 192138 bytes" + datHolds},
        {dat.size(), 10, "levl.HDR is 10 bytes" + hdrHolds},
        {dat.size(), 0, "levl.HDR is 0 bytes" + hdrHolds},
        {10, 10, "levl.DAT is 10 bytes" + datHolds},
    };
    // Once is enough: rewriting the autosave in the loop can only make it newer than the level.
    fs::last_write_time(folder / "levels" / "levl.DAT", fs::last_write_time(files.Dat) - std::chrono::minutes(5));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.damage);
        std::vector<std::uint8_t> cut = dat;
        // Cuts or pads a fresh copy of the whole file, so no case builds on the one before.
        cut.resize(c.datSize, 0);
        WriteBytes(files.Dat, cut);
        cut = hdr;
        cut.resize(c.hdrSize, 0);
        WriteBytes(files.Hdr, cut);
        const std::optional<autosave::Recovery> found = autosave::FindRecovery(Data(), Level());
        ASSERT_TRUE(found) << "a damaged autosave is found, so the user hears of it";
        EXPECT_EQ(found->Damage, c.damage);
    }
    EXPECT_EQ(autosave::DamagedMessage("/levels/levl", "levl.HDR is 10 bytes" + hdrHolds),
              "The autosave of /levels/levl is damaged (levl.HDR is 10 bytes; a level's header holds at least 96 "
              "bytes): it was not recovered");
}

TEST(AutosaveQuestionTest, NamesTheLevelAndTheTime)
{
    const std::string question = autosave::RecoveryQuestion("/levels/levl", fs::file_time_type::clock::now());
    // Searching backwards from position 0 can match at the very start alone, so this tests for a
    // prefix.
    EXPECT_EQ(question.rfind("Tervale did not close properly. Recover the unsaved changes to /levels/levl from ", 0),
              0U);
    EXPECT_EQ(question.back(), '?');
    // The time shown varies with the run, but its form has a fixed width of 16 characters, so
    // comparing lengths checks it.
    EXPECT_EQ(question.size(), std::string("Tervale did not close properly. Recover the unsaved changes to "
                                           "/levels/levl from 2026-12-13 14:25?")
                                   .size());
}

} // namespace
} // namespace tervale::test
