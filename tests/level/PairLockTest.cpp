// The pair's lock against other processes (here the system's flock command,
// which takes the same kind of lock on the same file), nested holds within
// one process, and a lock file that is not ours.

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>

#include "CliRun.h"
#include "LevelBytes.h"
#include "TempFolder.h"
#include "level/LevelFiles.h"
#include "level/PairLock.h"
#include "mapview/ColourCache.h"
#include "shell/Host.h"

namespace tervale::test {
namespace {

namespace fs = std::filesystem;
using level::PairLock;
using Mode = PairLock::Mode;
using namespace std::chrono_literals;

// Whether another process could take the lock in that mode right now.
bool OtherCanTake(const fs::path& dat, Mode mode)
{
    const std::string flag = mode == Mode::Shared ? "-s" : "-x";
    return RunCommand("flock -n " + flag + " " + Quoted(PairLock::LockPath(dat)) + " true").exitCode == 0;
}

// Another process holds the lock in that mode for a while, in the background.
void OtherHolds(const fs::path& dat, Mode mode, const std::string& seconds)
{
    const std::string flag = mode == Mode::Shared ? "-s" : "-x";
    // Started and holding before this returns: the ready file is made under the lock.
    const fs::path ready = dat.parent_path() / "ready";
    fs::remove(ready);
    RunCommand("(flock " + flag + " " + Quoted(PairLock::LockPath(dat)) + " sh -c 'touch " + ready.string() +
               "; sleep " + seconds + "' >/dev/null 2>&1 &)");
    while (!fs::exists(ready)) {
        std::this_thread::sleep_for(5ms);
    }
}

TEST(PairLockTest, ModesAgainstAnotherProcess)
{
    const struct {
        Mode other;
        Mode ours;
        bool held;
    } cases[] = {
        {Mode::Shared, Mode::Shared, true},
        {Mode::Shared, Mode::Exclusive, false},
        {Mode::Exclusive, Mode::Shared, false},
        {Mode::Exclusive, Mode::Exclusive, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.other == Mode::Shared ? "shared" : "exclusive") + " held, " +
                     (c.ours == Mode::Shared ? "shared" : "exclusive") + " asked");
        TempFolder temp;
        const fs::path dat = temp / "levl.DAT";
        WriteBytes(PairLock::LockPath(dat), {});
        OtherHolds(dat, c.other, "1");
        const PairLock lock(dat, c.ours, 100ms);
        EXPECT_EQ(lock.Held(), c.held) << lock.Problem();
        if (!c.held) {
            EXPECT_NE(lock.Problem().find("another program is saving levl.DAT"), std::string::npos);
            // Once the other process is done, a wait gets it.
            const PairLock later(dat, c.ours, 10s);
            EXPECT_TRUE(later.Held());
        }
    }
}

TEST(PairLockTest, HoldsNestWithinAProcess)
{
    TempFolder temp;
    const fs::path dat = temp / "levl.DAT";
    {
        const PairLock outer(dat, Mode::Shared);
        ASSERT_TRUE(outer.Held());
        EXPECT_TRUE(OtherCanTake(dat, Mode::Shared));
        {
            const PairLock inner(dat, Mode::Exclusive, 0ms);
            ASSERT_TRUE(inner.Held()) << "the process's own shared hold blocked it";
            EXPECT_FALSE(OtherCanTake(dat, Mode::Shared));
            const PairLock innermost(dat, Mode::Shared, 0ms);
            EXPECT_TRUE(innermost.Held());
        }
        // Back to shared once the exclusive hold ends.
        EXPECT_TRUE(OtherCanTake(dat, Mode::Shared));
        EXPECT_FALSE(OtherCanTake(dat, Mode::Exclusive));
    }
    EXPECT_TRUE(OtherCanTake(dat, Mode::Exclusive));
}

TEST(PairLockTest, ALockFileThatIsALinkIsNeverOpened)
{
    TempFolder temp;
    const fs::path dat = temp / "levl.DAT";
    const fs::path elsewhere = temp / "elsewhere";
    fs::create_symlink(elsewhere, PairLock::LockPath(dat));
    const PairLock exclusive(dat, Mode::Exclusive, 0ms);
    EXPECT_FALSE(exclusive.Held());
    EXPECT_NE(exclusive.Problem().find("is not an ordinary file"), std::string::npos) << exclusive.Problem();
    // Reading needs no lock where none can be had.
    const PairLock shared(dat, Mode::Shared, 0ms);
    EXPECT_TRUE(shared.Held());
    EXPECT_FALSE(fs::exists(elsewhere)) << "the link's target was made";
}

TEST(PairLockTest, ALoadWaitsForARunningSave)
{
    TempFolder temp;
    WriteBytes(temp / "levl.DAT", SampleDat());
    WriteBytes(temp / "levl.HDR", SampleHdr());
    OtherHolds(temp / "levl.DAT", Mode::Exclusive, "0.5");
    shell::SilentHost host;
    level::Level level;
    mapview::ColourCache cache;
    const auto start = std::chrono::steady_clock::now();
    const level::FileResult load = level::LoadLevel((temp / "levl").string(), level, cache, host);
    EXPECT_TRUE(load.ok) << load.error;
    EXPECT_GE(std::chrono::steady_clock::now() - start, 300ms) << "the load did not wait for the save";
}

} // namespace
} // namespace tervale::test
