// What the editor keeps beside a level for itself (the save's journal, its
// temporaries) is used only when it is exactly what a save of the editor made.
// Links and other files put there in their place are reported and left alone,
// and nothing outside the level's folder is ever written, created or renamed.

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "LevelBytes.h"
#include "TempFolder.h"
#include "files/SafeWrite.h"
#include "level/LevelFiles.h"
#include "level/PairLock.h"
#include "level/SaveJournal.h"
#include "mapview/ColourCache.h"
#include "shell/Host.h"

namespace tervale::test {
namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;

// The id of a process that has ended.
long EndedProcess()
{
    const pid_t child = ::fork();
    if (child == 0) {
        ::_exit(0);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    return child;
}

std::string TemporaryName(long pid)
{
    return ".levl.DAT.tervale-" + std::to_string(pid) + "-Ab12Cd";
}

// A journal of an earlier version, built field by field as those versions
// wrote them: numbers as 8 bytes, least significant first; bytes after their count.
struct OldJournal {
    Bytes out;

    explicit OldJournal(const std::string& magic) : out(magic.begin(), magic.end()) {}
    void Number(std::uint64_t value)
    {
        for (int i = 0; i < 8; ++i) {
            out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
        }
    }
    void Block(const std::vector<std::uint8_t>& data)
    {
        Number(data.size());
        out.insert(out.end(), data.begin(), data.end());
    }
    void Text(const std::string& text) { Block(std::vector<std::uint8_t>(text.begin(), text.end())); }
    // Ends it with its fingerprint and writes it as the pair's journal.
    void Write(const fs::path& dat)
    {
        Number(level::OldHashBytes(out));
        WriteBytes(level::JournalPath(dat), out);
    }
};

// A first-version journal, as earlier versions wrote it: the temporary named
// by path, with nothing to tell which file it is.
void WriteVersion1Journal(const fs::path& dat, const fs::path& temporary, const Bytes& newDat)
{
    OldJournal journal("TERVALE SAVE JOURNAL 1\n");
    journal.Number(1);
    journal.Number(120);
    journal.Block(Bytes(8, 0));
    journal.Block(Bytes(8, 1));
    journal.Text(temporary.string());
    journal.Number(newDat.size());
    journal.Number(level::OldHashBytes(newDat));
    journal.Write(dat);
}

// A journal of this version naming a temporary, recording the device and
// inode of whatever stands there (a link's target, as a forger would).
void WriteJournalNaming(const fs::path& dat, const fs::path& temporary, const Bytes& newDat)
{
    level::SaveJournal journal;
    journal.hdrExisted = true;
    journal.oldHdrSize = 120;
    journal.oldHdrBytes = Bytes(8, 0);
    journal.newHdrBytes.fill(1);
    struct stat info {};
    ::stat(temporary.c_str(), &info);
    journal.newDat = {temporary.filename().string(), static_cast<std::uint64_t>(info.st_dev),
                      static_cast<std::uint64_t>(info.st_ino), newDat.size(), level::HashBytes(newDat)};
    ASSERT_EQ(level::WriteJournal(dat, journal), "");
}

struct Fixture {
    TempFolder temp;
    fs::path levels = temp / "levels";
    fs::path outside = temp / "outside";
    fs::path dat = levels / "levl.DAT";
    fs::path hdr = levels / "levl.HDR";
    fs::path journal = level::JournalPath(dat);
    fs::path victim = outside / "victim";
    Bytes oldDat = SampleDat();
    Bytes oldHdr = SampleHdr();
    Bytes planted = Bytes(SampleDat().size(), 0x5A); // what a forged journal says the new .DAT holds

    Fixture()
    {
        fs::create_directories(levels);
        fs::create_directories(outside);
        WriteBytes(dat, oldDat);
        WriteBytes(hdr, oldHdr);
        WriteBytes(victim, planted);
    }
};

struct Case {
    const char* what;
    std::function<void(Fixture&)> plant;
    const char* notice; // what the load reports; empty for nothing in particular
    bool saveRefused;   // a save cannot go on while the planted file stands
};

TEST(PairFilesTest, PlantedJournalsAndTemporariesNeverLeadOutsideThePair)
{
    const Case cases[] = {
        {"a journal that is a link to a file outside", [](Fixture& f) { fs::create_symlink(f.victim, f.journal); },
         "is a symbolic link", true},
        {"a journal that is a dangling link", [](Fixture& f) { fs::create_symlink(f.outside / "made", f.journal); },
         "is a symbolic link", true},
        {"a journal that is a second name of a file outside",
         [](Fixture& f) { fs::create_hard_link(f.victim, f.journal); }, "has 2 links", true},
        {"a journal that is a FIFO", [](Fixture& f) { ASSERT_EQ(::mkfifo(f.journal.c_str(), 0666), 0); },
         "is not an ordinary file", true},
        {"a journal whose temporary is a link to a file holding the new bytes",
         [](Fixture& f) {
             const fs::path temporary = f.levels / TemporaryName(EndedProcess());
             fs::create_symlink(f.victim, temporary);
             WriteJournalNaming(f.dat, temporary, f.planted);
         },
         "rolled back", false},
        {"a journal whose temporary is a second name of a file outside",
         [](Fixture& f) {
             const fs::path temporary = f.levels / TemporaryName(EndedProcess());
             fs::create_hard_link(f.victim, temporary);
             WriteJournalNaming(f.dat, temporary, f.planted);
         },
         "rolled back", false},
        {"an earlier version's journal whose temporary is a link",
         [](Fixture& f) {
             const fs::path temporary = f.levels / ".levl.DAT.tervale-Ab12Cd";
             fs::create_symlink(f.victim, temporary);
             WriteVersion1Journal(f.dat, temporary, f.planted);
         },
         "rolled back", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Fixture f;
        c.plant(f);
        const std::string path = (f.levels / "levl").string();
        shell::SilentHost host;
        level::Level level;
        mapview::ColourCache cache;
        const level::FileResult load = level::LoadLevel(path, level, cache, host);
        ASSERT_TRUE(load.ok) << load.error;
        std::string notices;
        for (const std::string& notice : load.notices) {
            notices += notice + "\n";
        }
        EXPECT_NE(notices.find(c.notice), std::string::npos) << notices;
        EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(f.dat)));
        EXPECT_EQ(ReadBytes(f.dat), f.oldDat) << "the load renamed something into the pair";

        level.Map.Fill(300);
        const level::FileResult save = level::SaveLevel(path, level, host);
        EXPECT_EQ(save.ok, !c.saveRefused) << save.error;
        if (c.saveRefused) {
            EXPECT_NE(save.error.find("save-journal"), std::string::npos) << save.error;
            EXPECT_EQ(ReadBytes(f.dat), f.oldDat);
            EXPECT_EQ(ReadBytes(f.hdr), f.oldHdr);
        }
        EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(f.dat)));
        // Nothing outside the folder changed, and nothing was made there.
        EXPECT_EQ(ReadBytes(f.victim), f.planted);
        EXPECT_EQ(std::distance(fs::directory_iterator(f.outside), fs::directory_iterator()), 1);
    }
}

// A journal of the second version, as the previous release wrote it (the
// same fields, fingerprinted with FNV-1a), left by a save killed before its
// rename: the next load still finishes that save.
TEST(PairFilesTest, AJournalOfTheSecondVersionIsStillCompleted)
{
    Fixture f;
    const fs::path temporary = f.levels / TemporaryName(EndedProcess());
    WriteBytes(temporary, f.planted);
    struct stat info {};
    ASSERT_EQ(::stat(temporary.c_str(), &info), 0);
    OldJournal journal("TERVALE SAVE JOURNAL 2\n");
    journal.Number(0); // the .HDR's owned bytes written in place
    journal.Number(1);
    journal.Number(f.oldHdr.size());
    journal.Block(Bytes(f.oldHdr.begin() + 88, f.oldHdr.begin() + 96));
    journal.Block(Bytes(8, 1));
    journal.Text({}); // no .HDR waiting
    for (int i = 0; i < 4; ++i) {
        journal.Number(0);
    }
    journal.Text(temporary.filename().string());
    journal.Number(static_cast<std::uint64_t>(info.st_dev));
    journal.Number(static_cast<std::uint64_t>(info.st_ino));
    journal.Number(f.planted.size());
    journal.Number(level::OldHashBytes(f.planted));
    journal.Write(f.dat);

    EXPECT_EQ(level::RecoverInterruptedSave(f.dat, f.hdr).rfind("completed", 0), 0u);
    EXPECT_EQ(ReadBytes(f.dat), f.planted);
    const Bytes hdr = ReadBytes(f.hdr);
    EXPECT_EQ(Bytes(hdr.begin() + 88, hdr.begin() + 96), Bytes(8, 1));
    EXPECT_FALSE(fs::exists(f.journal));
}

// A temporary belongs to the save that made it while that save's process
// runs, so no other load or save removes it; once the process is gone it is
// a stray, and the next save removes it. A link of that name is never removed.
TEST(PairFilesTest, OnlyTemporariesOfEndedWritersAreRemoved)
{
    Fixture f;
    const pid_t sleeper = ::fork();
    if (sleeper == 0) {
        ::pause();
        ::_exit(0);
    }
    const fs::path running = f.levels / TemporaryName(sleeper);
    const fs::path ended = f.levels / TemporaryName(EndedProcess());
    WriteBytes(running, Bytes(10, 1));
    WriteBytes(ended, Bytes(10, 2));
    fs::create_symlink(f.victim, f.levels / ".levl.DAT.tervale-1-Zz99Zz");

    const std::string path = (f.levels / "levl").string();
    shell::SilentHost host;
    level::Level level;
    mapview::ColourCache cache;
    ASSERT_TRUE(level::LoadLevel(path, level, cache, host).ok);
    ASSERT_TRUE(level::SaveLevel(path, level, host).ok);
    EXPECT_TRUE(fs::exists(running)) << "a running save's temporary was removed";
    EXPECT_FALSE(fs::exists(ended)) << "an ended save's temporary was left";
    EXPECT_TRUE(fs::is_symlink(f.levels / ".levl.DAT.tervale-1-Zz99Zz")) << "a link was removed";
    EXPECT_EQ(ReadBytes(f.victim), f.planted);

    ::kill(sleeper, SIGKILL);
    int status = 0;
    ::waitpid(sleeper, &status, 0);
    ASSERT_TRUE(level::SaveLevel(path, level, host).ok);
    EXPECT_FALSE(fs::exists(running));
}

// Root saving a level of another user's keeps the files' owner, group and
// bits, and what it makes beside the pair belongs to that user too.
TEST(PairFilesTest, RootKeepsTheLevelsOwner)
{
    if (::geteuid() != 0) {
        GTEST_SKIP() << "only root can save a file that another user owns";
    }
    Fixture f;
    constexpr uid_t User = 65534;
    constexpr gid_t Group = 65534;
    for (const fs::path& file : {f.levels, f.dat, f.hdr}) {
        ASSERT_EQ(::chown(file.c_str(), User, Group), 0);
    }
    ::chmod(f.dat.c_str(), 0640);
    const std::string path = (f.levels / "levl").string();
    shell::SilentHost host;
    level::Level level;
    mapview::ColourCache cache;
    ASSERT_TRUE(level::LoadLevel(path, level, cache, host).ok);
    level.Map.Fill(500);
    ASSERT_TRUE(level::SaveLevel(path, level, host).ok);
    for (const fs::path& file : {f.dat, f.hdr, level::PairLock::LockPath(f.dat)}) {
        SCOPED_TRACE(file.filename().string());
        struct stat info {};
        ASSERT_EQ(::stat(file.c_str(), &info), 0);
        EXPECT_EQ(info.st_uid, User);
        EXPECT_EQ(info.st_gid, Group);
    }
    struct stat info {};
    ::stat(f.dat.c_str(), &info);
    EXPECT_EQ(info.st_mode & 07777, 0640U);
}

} // namespace
} // namespace tervale::test
