// Saving survives being killed at any moment: a child process saves in a loop,
// the test kills it at random moments, and after every kill each file must be
// exactly its old or its new content, never a mix. For a level pair that holds
// for the two files together once the next load has settled what the killed
// save left; the load must also leave no temporary or journal behind.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <functional>
#include <iostream>
#include <random>
#include <string>
#include <vector>

#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include "LevelBytes.h"
#include "TempFolder.h"
#include "backup/BackupRestore.h"
#include "backup/LevelBackups.h"
#include "level/LevelFiles.h"
#include "level/PairLock.h"
#include "settings/SettingsFile.h"

namespace tervale::test {
namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;

constexpr int SettingsKillCount = 300;
constexpr int LevelKillCount = 500;
constexpr int RestoreKillCount = 200;

// Starts a child that repeats save until it is killed; returns once the child
// has run save once to warm up (a child's first writes are slowed by copying
// the pages it shares with the parent) and is about to go on. A save that
// fails ends the child with 1.
pid_t StartSaving(const std::function<bool()>& save)
{
    int ready[2];
    if (::pipe(ready) != 0) {
        return -1;
    }
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(ready[0]);
        if (!save()) {
            ::_exit(1);
        }
        const char signal = 'r';
        if (::write(ready[1], &signal, 1) != 1) {
            ::_exit(2);
        }
        ::close(ready[1]);
        for (;;) {
            if (!save()) {
                ::_exit(1);
            }
        }
    }
    ::close(ready[1]);
    char signal = 0;
    const bool started = ::read(ready[0], &signal, 1) == 1;
    ::close(ready[0]);
    return started ? child : -1;
}

void SleepMicroseconds(long microseconds)
{
    const timespec delay{microseconds / 1000000, (microseconds % 1000000) * 1000};
    ::nanosleep(&delay, nullptr);
}

// How long one save takes here, in microseconds, so the kills can be spread
// over a few whole saves whatever the machine and build.
long MeanSaveMicroseconds(const std::function<bool()>& save)
{
    constexpr int rounds = 10;
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < rounds; ++i) {
        save();
    }
    const auto elapsed = std::chrono::steady_clock::now() - start;
    return std::max(1L,
                    static_cast<long>(std::chrono::duration_cast<std::chrono::microseconds>(elapsed).count()) / rounds);
}

// Files in the target's folder that are neither the target nor one of keep.
int CountLeftovers(const fs::path& target, const std::vector<fs::path>& keep = {})
{
    int count = 0;
    for (const fs::directory_entry& entry : fs::directory_iterator(target.parent_path())) {
        const bool kept = entry.path() == target || std::find(keep.begin(), keep.end(), entry.path()) != keep.end();
        count += kept ? 0 : 1;
    }
    return count;
}

struct KillTally {
    int kills = 0;
    int oldContent = 0;
    int newContent = 0;
    int leftTemporary = 0;
};

// Kills a saving child kills times. After each kill, check() says which of the
// two contents the files hold (0 or 1, or -1 for anything else) and recover()
// must leave no file beside the target but those in keep. Leftovers are
// counted before check(), which may itself settle what the kill left.
KillTally KillWhileSaving(int kills, const std::function<bool()>& saveLoop, long meanSave, const fs::path& target,
                          const std::vector<fs::path>& keep, const std::function<int()>& check,
                          const std::function<void()>& recover)
{
    KillTally tally;
    tally.kills = kills;
    std::mt19937 random(20261212);
    std::uniform_int_distribution<long> delay(0, 3 * meanSave);
    for (int kill = 0; kill < kills; ++kill) {
        const long wait = delay(random);
        SCOPED_TRACE("kill " + std::to_string(kill) + " after " + std::to_string(wait) + " us");
        const pid_t child = StartSaving(saveLoop);
        if (child < 0) {
            ADD_FAILURE() << "cannot start the saving process";
            break;
        }
        SleepMicroseconds(wait);
        ::kill(child, SIGKILL);
        int status = 0;
        ::waitpid(child, &status, 0);
        if (!WIFSIGNALED(status)) {
            ADD_FAILURE() << "the saving process ended by itself (a save failed)";
            break;
        }
        tally.leftTemporary += CountLeftovers(target, keep) > 0 ? 1 : 0;
        const int content = check();
        if (content < 0) {
            ADD_FAILURE() << "the files are neither the old nor the new content";
            break;
        }
        (content == 0 ? tally.oldContent : tally.newContent) += 1;
        recover();
        if (CountLeftovers(target, keep) != 0) {
            ADD_FAILURE() << "a temporary file or journal was left behind";
            break;
        }
    }
    return tally;
}

// Kills that never land inside a save would prove nothing.
void ExpectKillsLandedEverywhere(const KillTally& tally, const std::string& what)
{
    std::cout << "[ crash    ] " << what << ": " << tally.kills << " kills, " << tally.oldContent << " old, "
              << tally.newContent << " new, " << tally.leftTemporary << " left a temporary file\n";
    EXPECT_GT(tally.oldContent, 0);
    EXPECT_GT(tally.newContent, 0);
    EXPECT_GT(tally.leftTemporary, 0);
}

TEST(CrashSafeSaveTest, KilledLevelSaveLeavesOldOrNewPair)
{
    TempFolder temp;
    const std::string path = (temp / "levl2001").string();
    const fs::path dat = temp / "levl2001.DAT";
    const fs::path hdr = temp / "levl2001.HDR";
    WriteBytes(dat, SampleDat());
    WriteBytes(hdr, SampleHdr());

    shell::SilentHost host;
    level::Level oldLevel;
    mapview::ColourCache cache;
    ASSERT_TRUE(level::LoadLevel(path, oldLevel, cache, host).ok);
    level::Level newLevel = oldLevel;
    newLevel.Map.Fill(700);
    newLevel.Objects.Record(5).Direction = 3;
    newLevel.Header.ScriptText(2) = "42";

    const auto saveOld = [&] { return level::SaveLevel(path, oldLevel, host).ok; };
    const auto saveNew = [&] { return level::SaveLevel(path, newLevel, host).ok; };
    ASSERT_TRUE(saveNew());
    const Bytes newDat = ReadBytes(dat);
    const Bytes newHdr = ReadBytes(hdr);
    ASSERT_TRUE(saveOld());
    const Bytes oldDat = ReadBytes(dat);
    const Bytes oldHdr = ReadBytes(hdr);
    ASSERT_EQ(oldDat.size(), level::dat::FileSize);
    ASSERT_NE(oldDat, newDat);
    ASSERT_NE(oldHdr, newHdr);

    // The child alternates, so whichever pair is on disk when it starts, the
    // next save changes it.
    const auto saveLoop = [&] { return saveNew() && saveOld(); };
    // The next load settles the journal of a killed save; after it the pair
    // must be wholly old or wholly new, and nothing may be left beside it.
    int settled = 0;
    const auto check = [&] {
        shell::SilentHost loadHost;
        level::Level loaded;
        mapview::ColourCache loadCache;
        const level::FileResult load = level::LoadLevel(path, loaded, loadCache, loadHost, level::LoadMode::ReadOnly);
        if (!load.ok) {
            return -1;
        }
        settled += load.notices.empty() ? 0 : 1;
        if (CountLeftovers(dat, {hdr, level::PairLock::LockPath(dat)}) != 0) {
            ADD_FAILURE() << "the load left a temporary file or journal beside the pair";
            return -1;
        }
        const Bytes datNow = ReadBytes(dat);
        const Bytes hdrNow = ReadBytes(hdr);
        if (datNow == oldDat && hdrNow == oldHdr) {
            return 0;
        }
        return datNow == newDat && hdrNow == newHdr ? 1 : -1;
    };
    const auto recover = [&] {
        ASSERT_TRUE(saveOld());
        ASSERT_EQ(ReadBytes(dat), oldDat);
    };
    const KillTally tally = KillWhileSaving(LevelKillCount, saveLoop, MeanSaveMicroseconds(saveLoop) / 2, dat,
                                            {hdr, level::PairLock::LockPath(dat)}, check, recover);
    ExpectKillsLandedEverywhere(tally, "level save");
    std::cout << "[ crash    ] level save: " << settled << " loads finished or rolled back a killed save\n";
    EXPECT_GT(settled, 0);
}

// A restore replaces both files of a pair whole; killed at any moment, the
// next load must find the pair wholly as it was or wholly the backup.
void KillRestores(std::size_t headerSize, int kills)
{
    TempFolder temp;
    fs::create_directory(temp / "levels");
    const std::string path = (temp / "levels" / "levl2001").string();
    const fs::path dat = temp / "levels" / "levl2001.DAT";
    const fs::path hdr = temp / "levels" / "levl2001.HDR";
    const fs::path data = temp / "data";
    WriteBytes(dat, SampleDat());
    WriteBytes(hdr, SampleHdr(headerSize));
    shell::SilentHost host;
    level::Level level;
    mapview::ColourCache cache;
    ASSERT_TRUE(level::LoadLevel(path, level, cache, host).ok);
    const auto when = std::chrono::system_clock::from_time_t(1'800'000'000);
    ASSERT_TRUE(backup::BackUpLevel(path, data, 10, when).ok);
    level.Map.Fill(700);
    level.Header.ScriptText(2) = "42";
    ASSERT_TRUE(level::SaveLevel(path, level, host).ok);
    // The second backup's header differs from the first in bytes of its own too.
    Bytes longerHdr = ReadBytes(hdr);
    longerHdr.resize(longerHdr.size() + 7, 0x3C);
    WriteBytes(hdr, longerHdr);
    ASSERT_TRUE(backup::BackUpLevel(path, data, 10, when + std::chrono::seconds(1)).ok);
    const std::vector<backup::BackupEntry> backups = backup::ListBackups(data, path);
    ASSERT_EQ(backups.size(), 2U);
    // The restores themselves make no backups here, so the two stay.
    ASSERT_TRUE(settings::WriteSetting(data / "tervale.cfg", "OPTIONS", "BACKUPS", "0").ok);
    const Bytes oldDat = ReadBytes(backups[0].dat);
    const Bytes oldHdr = ReadBytes(backups[0].hdr);
    const Bytes newDat = ReadBytes(backups[1].dat);
    const Bytes newHdr = ReadBytes(backups[1].hdr);
    ASSERT_NE(oldDat, newDat);
    ASSERT_NE(oldHdr, newHdr);

    const auto restore = [&](const backup::BackupEntry& entry) {
        return backup::RestoreBackup(path, entry.time, data, host).ok;
    };
    const auto restoreLoop = [&] { return restore(backups[1]) && restore(backups[0]); };
    const auto check = [&] {
        shell::SilentHost loadHost;
        level::Level loaded;
        mapview::ColourCache loadCache;
        if (!level::LoadLevel(path, loaded, loadCache, loadHost, level::LoadMode::ReadOnly).ok) {
            return -1;
        }
        if (CountLeftovers(dat, {hdr, level::PairLock::LockPath(dat)}) != 0) {
            ADD_FAILURE() << "the load left a temporary file or journal beside the pair";
            return -1;
        }
        const Bytes datNow = ReadBytes(dat);
        const Bytes hdrNow = ReadBytes(hdr);
        if (datNow == oldDat && hdrNow == oldHdr) {
            return 0;
        }
        return datNow == newDat && hdrNow == newHdr ? 1 : -1;
    };
    const auto recover = [&] { ASSERT_TRUE(restore(backups[0])); };
    ASSERT_TRUE(restore(backups[0]));
    const KillTally tally = KillWhileSaving(kills, restoreLoop, MeanSaveMicroseconds(restoreLoop) / 2, dat,
                                            {hdr, level::PairLock::LockPath(dat)}, check, recover);
    ExpectKillsLandedEverywhere(tally, "restore");
}

TEST(CrashSafeSaveTest, KilledRestoreLeavesOldOrNewPair)
{
    KillRestores(120, RestoreKillCount);
}

TEST(CrashSafeSaveTest, KilledSettingsRewriteLeavesOldOrNewFile)
{
    TempFolder temp;
    const fs::path file = temp / "tervale.cfg";
    ASSERT_TRUE(settings::WriteSetting(file, "OPTIONS", "X", "8").ok);
    ASSERT_TRUE(settings::WriteSetting(file, "OPTIONS", "Y", "8").ok);
    // Values of different lengths, so a mix would show in the size too.
    const std::string shortValue = "/home/user/.wine/drive_c/game/";
    const std::string longValue(20000, 'p');
    const auto write = [&](const std::string& value) {
        return settings::WriteSetting(file, "OPTIONS", "PATH", value).ok;
    };
    ASSERT_TRUE(write(longValue));
    const Bytes newText = ReadBytes(file);
    ASSERT_TRUE(write(shortValue));
    const Bytes oldText = ReadBytes(file);

    const auto saveLoop = [&] { return write(longValue) && write(shortValue); };
    const auto check = [&] {
        const Bytes now = ReadBytes(file);
        return now == oldText ? 0 : now == newText ? 1 : -1;
    };
    const auto recover = [&] {
        ASSERT_TRUE(write(shortValue));
        ASSERT_EQ(ReadBytes(file), oldText);
    };
    const KillTally tally =
        KillWhileSaving(SettingsKillCount, saveLoop, MeanSaveMicroseconds(saveLoop) / 2, file, {}, check, recover);
    ExpectKillsLandedEverywhere(tally, "settings rewrite");
}

} // namespace
} // namespace tervale::test
