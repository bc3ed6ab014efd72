/*
 * Tests of the backups taken when a level is saved: how many are kept, how they are named and
 * ordered, what prevents one, and how one is restored. The fixture puts a level pair in one
 * temporary folder and the settings and backups in another. The session's host records the
 * messages shown and gives answers set beforehand. Tests go through SaveLevelWithBackup, where the
 * limit comes from the settings, or call BackUpLevel with a limit and often a fixed time, which
 * makes the names predictable. A pair to compare with must be read before the call that replaces
 * it.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <ctime>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "LevelBytes.h"
#include "LevelSession.h"
#include "TempFolder.h"
#include "backup/BackupRestore.h"
#include "backup/BackupSave.h"
#include "backup/LevelBackups.h"
#include "level/DatFormat.h"
#include "level/SaveJournal.h"
#include "settings/SettingsFile.h"

namespace tervale::test {
namespace {

namespace fs = std::filesystem;

// 13 December 2026, 14:25:01 local time, plus some seconds.
std::chrono::system_clock::time_point LocalTime(int plusSeconds = 0)
{
    std::tm local{};
    // Years count from 1900 and months from 0, so 11 is December.
    local.tm_year = 2026 - 1900;
    local.tm_mon = 11;
    local.tm_mday = 13;
    local.tm_hour = 14;
    local.tm_min = 25;
    // May pass 59, as mktime carries the excess over: LocalTime(60) gives second 61, which becomes
    // 14:26:01.
    local.tm_sec = 1 + plusSeconds;
    // Leaves it to mktime whether daylight saving applies, so the local time stays 14:25 in any
    // time zone.
    local.tm_isdst = -1;
    return std::chrono::system_clock::from_time_t(std::mktime(&local));
}

// The bytes of a level's two files. The defaulted comparison covers both, so a change in either
// makes pairs unequal.
struct Pair {
    std::vector<std::uint8_t> dat;
    std::vector<std::uint8_t> hdr;
    bool operator==(const Pair&) const = default;
};

class BackupTest : public ::testing::Test {
protected:
    // SetUp and not a constructor, so that ASSERT can stop a test whose level does not load.
    void SetUp() override
    {
        fs::create_directories(Levels());
        fs::create_directories(Data());
        WriteBytes(Dat(), SampleDat());
        WriteBytes(Hdr(), SampleHdr());
        ASSERT_TRUE(session.Load(Level()).ok);
    }

    fs::path Levels() const { return temp / "levels"; }
    fs::path Data() const { return temp / "data"; }
    std::string Level() const { return (Levels() / "levl2004").string(); }
    fs::path Dat() const { return Levels() / "levl2004.DAT"; }
    fs::path Hdr() const { return Levels() / "levl2004.HDR"; }
    // Where this level's backups are expected. SetUp does not create it, so a test can check that
    // no folder was made.
    fs::path Folder() const { return Data() / "backups" / "levl2004"; }
    Pair OnDisk() const { return {ReadBytes(Dat()), ReadBytes(Hdr())}; }
    static Pair BackupBytes(const backup::BackupEntry& entry) { return {ReadBytes(entry.dat), ReadBytes(entry.hdr)}; }

    // Changes the level so that each save writes a pair of its own.
    void Change(int step)
    {
        // Changes memory alone; the disk follows at the next save. The same step twice gives the
        // same level, so saves that must differ need different steps.
        session.state.Level.Map.Fill(static_cast<std::int16_t>(10 * step));
        session.state.Level.Header.MaskText(1) = std::to_string(step);
    }

    TempFolder temp;
    LevelSession session;
};

TEST_F(BackupTest, TheNewestBackupsUpToTheLimitHoldTheReplacedPairs)
{
    // A limit that is unset, not a number or negative counts as 10, while 0 turns backups off.
    const struct {
        std::optional<std::string> setting;
        std::size_t kept;
    } cases[] = {{"0", 0}, {"1", 1}, {"3", 3}, {"10", 10}, {std::nullopt, 10}, {"many", 10}, {"-2", 10}};
    // More than the highest limit of 10, so that old backups have to go in that case too.
    constexpr int Saves = 12;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.setting.value_or("unset"));
        // Clears the settings file along with the backups, so the unset case really has no
        // setting. The level pair carries over from the case before.
        fs::remove_all(Data());
        fs::create_directories(Data());
        if (c.setting) {
            ASSERT_TRUE(settings::WriteSetting(Data() / "tervale.cfg", "OPTIONS", "BACKUPS", *c.setting).ok);
        }
        std::vector<Pair> replaced;
        for (int step = 1; step <= Saves; ++step) {
            // Read before the save, as this is the pair the save replaces and the backup must
            // hold.
            replaced.push_back(OnDisk());
            Change(step);
            const level::FileResult saved =
                backup::SaveLevelWithBackup(Level(), session.state.Level, session.host, Data());
            ASSERT_TRUE(saved.ok) << saved.error;
        }
        const std::vector<backup::BackupEntry> backups = backup::ListBackups(Data(), Level());
        ASSERT_EQ(backups.size(), c.kept);
        for (std::size_t i = 0; i < backups.size(); ++i) {
            // Backups are listed oldest first and must match the last pairs replaced. With 12
            // saves and 3 kept, i = 0 compares with replaced[9], the pair that save 10 replaced.
            EXPECT_EQ(BackupBytes(backups[i]), replaced[replaced.size() - backups.size() + i]) << backups[i].time;
        }
        if (c.kept == 0) {
            EXPECT_FALSE(fs::exists(Data() / "backups")) << "no backups, no folder";
        }
        EXPECT_TRUE(session.host.messages.empty());
    }
}

TEST_F(BackupTest, BackupsOfTheSameSecondEachGetANameInOrder)
{
    const auto when = LocalTime();
    int step = 0;
    // The change is needed because a pair equal to one already backed up gets no new backup. The
    // plain Save makes none itself, so the backups here come from BackUpLevel alone. A failing
    // ASSERT leaves just the lambda, not the test.
    const auto changeAndSave = [&] {
        Change(++step);
        ASSERT_TRUE(session.Save(Level()).ok);
    };
    std::vector<std::string> made;
    // Eleven, to reach suffixes of two digits: sorted as text, -10 and -11 would come before -2.
    // The limit of 100 keeps them all.
    for (int i = 0; i < 11; ++i) {
        changeAndSave();
        const backup::BackupResult result = backup::BackUpLevel(Level(), Data(), 100, when);
        ASSERT_TRUE(result.ok) << result.error;
        made.push_back(result.made);
    }
    changeAndSave();
    const backup::BackupResult later = backup::BackUpLevel(Level(), Data(), 100, LocalTime(1));
    EXPECT_EQ(made[0], "20261213-142501");
    EXPECT_EQ(made[1], "20261213-142501-2");
    EXPECT_EQ(made[10], "20261213-142501-11");
    EXPECT_EQ(later.made, "20261213-142502");

    // Other files in the folder are no backups and are never removed.
    for (const std::string name :
         {"notes.txt", "20261213-142501-1.DAT", "20261213-14250.DAT", "x20261213-142501.DAT"}) {
        // The near misses each break one rule of the names: the suffix -1, though counting starts
        // at -2, a time of five digits, and a letter in front.
        WriteBytes(Folder() / name, {1, 2, 3});
    }
    made.push_back(later.made);
    std::vector<std::string> listed;
    for (const backup::BackupEntry& entry : backup::ListBackups(Data(), Level())) {
        listed.push_back(entry.time);
        // LevelPath is the backup's path without its extension, the form in which a level is
        // opened.
        EXPECT_EQ(fs::path(entry.LevelPath() + ".DAT"), entry.dat);
    }
    EXPECT_EQ(listed, made);
    // Once the limit removed the first of a second, the next still sorts last.
    std::vector<std::string> newest;
    // With a limit of 2, the third backup pushes out the plain 20261213-142503. The fourth must
    // become -4 and not take the freed name, which would sort it before -2 and -3 and make it look
    // like the oldest.
    for (int i = 0; i < 4; ++i) {
        changeAndSave();
        newest.push_back(backup::BackUpLevel(Level(), Data(), 2, LocalTime(2)).made);
    }
    EXPECT_EQ(newest, (std::vector<std::string>{"20261213-142503", "20261213-142503-2", "20261213-142503-3",
                                                "20261213-142503-4"}));
    listed.clear();
    for (const backup::BackupEntry& entry : backup::ListBackups(Data(), Level())) {
        listed.push_back(entry.time);
    }
    EXPECT_EQ(listed, (std::vector<std::string>{newest[2], newest[3]}));
    EXPECT_TRUE(fs::exists(Folder() / "notes.txt"));
    EXPECT_TRUE(fs::exists(Folder() / "20261213-142501-1.DAT"));
}

TEST_F(BackupTest, ASaveThatWritesNothingNewAddsNoBackup)
{
    // The level is unchanged since it was loaded, so the second and third saves replace a pair
    // that already has its backup.
    for (int i = 0; i < 3; ++i) {
        ASSERT_TRUE(backup::SaveLevelWithBackup(Level(), session.state.Level, session.host, Data()).ok);
    }
    EXPECT_EQ(backup::ListBackups(Data(), Level()).size(), 1U) << "the same pair is backed up once";

    // Level variables that stop the save stop the backup too.
    Change(1);
    session.state.Level.Header.MaskText(2) = "300";
    EXPECT_FALSE(backup::SaveLevelWithBackup(Level(), session.state.Level, session.host, Data()).ok);
    EXPECT_EQ(backup::ListBackups(Data(), Level()).size(), 1U);
}

TEST_F(BackupTest, OnlyTheFilesThatExistAreCopied)
{
    const std::string fresh = (Levels() / "fresh").string();
    // A level with no files yet is no error: the result is ok, but names no backup.
    const backup::BackupResult none = backup::BackUpLevel(fresh, Data(), 10);
    EXPECT_TRUE(none.ok);
    EXPECT_TRUE(none.made.empty());
    EXPECT_FALSE(fs::exists(Data() / "backups"));

    // Names are matched without regard to case: levl2004 and LEVL2004 are one level.
    fs::remove(Hdr());
    // Backed up under the upper-case name and listed below under the lower-case one, so both must
    // lead to the same backups.
    const backup::BackupResult datOnly = backup::BackUpLevel((Levels() / "LEVL2004").string(), Data(), 10);
    ASSERT_TRUE(datOnly.ok) << datOnly.error;
    const std::vector<backup::BackupEntry> backups = backup::ListBackups(Data(), Level());
    ASSERT_EQ(backups.size(), 1U);
    EXPECT_EQ(ReadBytes(backups[0].dat), ReadBytes(Dat()));
    // An empty path marks the file that the backup lacks.
    EXPECT_TRUE(backups[0].hdr.empty());
}

TEST_F(BackupTest, AFailedBackupAsksAndTheAnswerDecidesTheSave)
{
    WriteBytes(Data() / "backups", {0}); // a file where the folder should be
    for (const auto answer : {shell::MessageAnswer::No, shell::MessageAnswer::Yes}) {
        const Pair before = OnDisk();
        // Different steps, so the save after Yes writes something other than what is on disk.
        Change(answer == shell::MessageAnswer::Yes ? 1 : 2);
        session.host.messages.clear();
        session.host.answers = {answer};
        const level::FileResult result =
            backup::SaveLevelWithBackup(Level(), session.state.Level, session.host, Data());
        ASSERT_EQ(session.host.messages.size(), 1U);
        const RecordingHost::Message& asked = session.host.messages[0];
        EXPECT_EQ(asked.buttons, shell::MessageButtons::YesNo);
        // Names both the folder that could not be made and the file standing in its way.
        EXPECT_EQ(asked.text, "The backup of " + Level() + " could not be made: cannot make the folder " +
                                  (Folder()).string() + " (" + (Data() / "backups").string() +
                                  " is a file, not a folder). Save anyway?");
        if (answer == shell::MessageAnswer::Yes) {
            EXPECT_TRUE(result.ok) << result.error;
            EXPECT_NE(OnDisk(), before);
        } else {
            // Answering No must fail the save with the backup as the reason and leave the pair as
            // it was.
            EXPECT_FALSE(result.ok);
            EXPECT_NE(result.error.find("backup"), std::string::npos) << result.error;
            EXPECT_EQ(OnDisk(), before);
        }
    }
}

TEST_F(BackupTest, SavingABackupMakesNoBackupOfIt)
{
    // The fixed time gives the name 20261213-142501, which the last check relies on.
    ASSERT_TRUE(backup::BackUpLevel(Level(), Data(), 10, LocalTime()).ok);
    const std::string copy = backup::ListBackups(Data(), Level()).at(0).LevelPath();
    ASSERT_TRUE(session.Load(copy).ok) << "a backup opens as a level";
    Change(5);
    ASSERT_TRUE(backup::SaveLevelWithBackup(copy, session.state.Level, session.host, Data()).ok);
    EXPECT_EQ(backup::ListBackups(Data(), Level()).size(), 1U);
    // Had the backup been treated as an ordinary level, its own backups would lie in a folder of
    // its name.
    EXPECT_FALSE(fs::exists(Data() / "backups" / "20261213-142501"));
}

TEST_F(BackupTest, RestorePutsTheBackupBackAndBacksUpWhatItReplaces)
{
    const Pair original = OnDisk();
    Change(7);
    // Puts the original pair into the first backup and leaves the changed one on disk.
    ASSERT_TRUE(backup::SaveLevelWithBackup(Level(), session.state.Level, session.host, Data()).ok);
    const Pair changed = OnDisk();
    const std::string first = backup::ListBackups(Data(), Level()).at(0).time;

    const level::FileResult restored = backup::RestoreBackup(Level(), first, Data(), session.host, LocalTime(60));
    ASSERT_TRUE(restored.ok) << restored.error;
    EXPECT_EQ(OnDisk(), original);
    const std::vector<backup::BackupEntry> backups = backup::ListBackups(Data(), Level());
    ASSERT_EQ(backups.size(), 2U);
    // The first backup is named by the real clock and the second by the fixed 14:26:01, so their
    // order depends on the day of the run. The new one is told apart by its name.
    const backup::BackupEntry& replaced = backups[0].time == first ? backups[1] : backups[0];
    EXPECT_EQ(BackupBytes(replaced), changed);
    EXPECT_EQ(CountEntries(Levels()), 2) << "left a file behind";
    ASSERT_TRUE(session.Load(Level()).ok);
    EXPECT_TRUE(session.host.messages.empty());
}

TEST_F(BackupTest, ARestoreThatCannotWriteBothFilesChangesNeither)
{
    ASSERT_TRUE(backup::BackUpLevel(Level(), Data(), 10, LocalTime()).ok);
    // Makes the .DAT on disk differ from the one in the backup, so a restore that wrote just the
    // .DAT would show.
    Change(3);
    ASSERT_TRUE(session.Save(Level()).ok);
    const std::vector<std::uint8_t> dat = ReadBytes(Dat());
    fs::remove(Hdr());
    fs::create_directory(Hdr()); // neither read nor written, even by root
    // The pair to be replaced cannot be backed up, so the restore asks first. No ends it there;
    // Yes lets it go on to the write that fails. The .DAT must stay the same either way.
    for (const auto answer : {shell::MessageAnswer::No, shell::MessageAnswer::Yes}) {
        session.host.messages.clear();
        session.host.answers = {answer};
        const level::FileResult result =
            backup::RestoreBackup(Level(), "20261213-142501", Data(), session.host, LocalTime(5));
        EXPECT_FALSE(result.ok);
        EXPECT_NE(result.error.find("levl2004.HDR"), std::string::npos) << result.error;
        EXPECT_EQ(session.host.messages.at(0).buttons, shell::MessageButtons::YesNo);
        EXPECT_EQ(ReadBytes(Dat()), dat);
        // The two entries are the .DAT and the folder standing where the .HDR belongs.
        EXPECT_EQ(CountEntries(Levels()), 2) << "left a temporary or a journal behind";
    }
    EXPECT_FALSE(backup::RestoreBackup(Level(), "20200101-000000", Data(), session.host).ok);
}

TEST_F(BackupTest, ADamagedBackupIsMarkedAndNotRestored)
{
    constexpr std::size_t Whole = level::dat::FileSize;
    const std::string datHolds = "; a level holds 192137 bytes";
    const std::string hdrHolds = "; a level's header holds at least 96 bytes";
    // The T at the start of a text is replaced below by the backup's time. The .DAT must match the
    // size exactly, whereas a header may be longer than 96 bytes, so 95 is damaged and 96 is
    // whole.
    const struct {
        std::optional<std::size_t> dat; // the backup's .DAT size, nothing when it has none
        std::optional<std::size_t> hdr;
        std::string damage; // empty when the backup is whole
    } cases[] = {
        {Whole, 120, ""},
        {Whole, 96, ""},         // a header that holds just the editor's bytes
        {std::nullopt, 120, ""}, // a backup copies only the files the level had
        {Whole, std::nullopt, ""},
        {1000, 120, "T.DAT is 1000 bytes" + datHolds},
        {0, 120, "T.DAT is 0 bytes" + datHolds},
        {Whole + 1, 120, "T.DAT is 192138 bytes" + datHolds},
        {0, std::nullopt, "T.DAT is 0 bytes" + datHolds},
        {Whole, 10, "T.HDR is 10 bytes" + hdrHolds},
        {Whole, 95, "T.HDR is 95 bytes" + hdrHolds},
        {std::nullopt, 0, "T.HDR is 0 bytes" + hdrHolds},
        {1, 1, "T.DAT is 1 byte" + datHolds}, // the .DAT is named first
    };
    int number = 0;
    for (const auto& c : cases) {
        // Each case gets its own second, starting at 10 so that it has two digits: the fifth case
        // is 20261213-142514.
        const std::string time = "20261213-1425" + std::to_string(10 + number++);
        SCOPED_TRACE(time + " " + (c.damage.empty() ? "whole" : c.damage));
        fs::remove_all(Data());
        fs::create_directories(Folder());
        // A successful restore overwrites the level, so each case starts from the sample pair
        // again.
        WriteBytes(Dat(), SampleDat());
        WriteBytes(Hdr(), SampleHdr());
        const Pair before = OnDisk();
        std::vector<std::uint8_t> dat = SampleDat();
        dat[0] = 0x11; // the backup differs from the pair
        if (c.dat) {
            // Cuts the file short or pads it, depending on the wanted size.
            dat.resize(*c.dat, 0x22);
            WriteBytes(Folder() / (time + ".DAT"), dat);
        }
        if (c.hdr) {
            std::vector<std::uint8_t> hdr = SampleHdr();
            hdr.resize(*c.hdr, 0x33);
            WriteBytes(Folder() / (time + ".HDR"), hdr);
        }
        std::string damage = c.damage;
        // Turns "T.DAT is 1000 bytes" into "20261213-142514.DAT is 1000 bytes". An empty text has
        // nothing to replace.
        if (const std::size_t at = damage.find("T."); at != std::string::npos) {
            damage.replace(at, 1, time);
        }

        const std::vector<backup::BackupEntry> listed = backup::ListBackups(Data(), Level());
        ASSERT_EQ(listed.size(), 1U);
        EXPECT_EQ(listed[0].damage, damage);

        session.host.messages.clear();
        const level::FileResult restored = backup::RestoreBackup(Level(), time, Data(), session.host, LocalTime(60));
        if (damage.empty()) {
            EXPECT_TRUE(restored.ok) << restored.error;
            // A backup without a .DAT leaves the level's own in place.
            EXPECT_EQ(ReadBytes(Dat()), c.dat ? dat : before.dat);
            continue;
        }
        const std::string message = "The backup " + time + " of " + Level() + " is damaged (" + damage + ")";
        EXPECT_FALSE(restored.ok);
        EXPECT_EQ(restored.error, message);
        ASSERT_EQ(session.host.messages.size(), 1U);
        EXPECT_EQ(session.host.messages[0].text, message);
        EXPECT_EQ(OnDisk(), before);
        // Damage must be noticed before the current pair is backed up, so the damaged backup is
        // still the one entry.
        EXPECT_EQ(backup::ListBackups(Data(), Level()).size(), 1U) << "the pair was backed up for nothing";
        EXPECT_EQ(CountEntries(Levels()), 2);
    }
}

TEST_F(BackupTest, AReadOnlyLevelIsNeitherBackedUpNorSavedButSavesAsACopy)
{
    for (const fs::path& file : {Dat(), Hdr()}) {
        fs::permissions(file, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    }
    // Loaded again after the permissions changed, so that the level in memory is known to be
    // read-only.
    ASSERT_TRUE(session.Load(Level()).ok);
    const Pair before = OnDisk();
    Change(4);
    const level::FileResult saved = backup::SaveLevelWithBackup(Level(), session.state.Level, session.host, Data());
    EXPECT_FALSE(saved.ok);
    EXPECT_EQ(saved.error, Level() + " is read-only: use Save As");
    ASSERT_EQ(session.host.messages.size(), 1U);
    EXPECT_EQ(session.host.messages[0].text, saved.error);
    EXPECT_EQ(OnDisk(), before);
    // The refusal must come before the backup step, which would have made this folder.
    EXPECT_FALSE(fs::exists(Data() / "backups"));

    const std::string copy = (Levels() / "copy").string();
    ASSERT_TRUE(backup::SaveLevelAsWithBackup(copy, session.state.Level, session.host, Data()).ok);
    // Saving as a copy clears the flag; otherwise the next save, to the writable copy, would be
    // refused as well.
    EXPECT_FALSE(session.state.Level.ReadOnly);
    Change(5);
    EXPECT_TRUE(backup::SaveLevelWithBackup(copy, session.state.Level, session.host, Data()).ok);
    EXPECT_EQ(OnDisk(), before);
}

} // namespace
} // namespace tervale::test
