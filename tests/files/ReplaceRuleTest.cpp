// Every file the tools replace follows one rule, whatever the command: a link
// is written through to its target and stays a link, anything but an ordinary
// file is refused, a file the user may not write is refused, and nothing else
// changes. Each case is run against each kind of write through the command
// line, as a user would meet it.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include "CliRun.h"
#include "LevelBytes.h"
#include "TempFolder.h"

namespace tervale::test {
namespace {

namespace fs = std::filesystem;

// One kind of write: how to make a valid old file, and the command that
// replaces the file at target (the level's .DAT for a level save).
struct Write {
    std::string name;
    std::string file; // the name of the file the command replaces
    std::function<void(const TempFolder&, const fs::path&)> makeOld;
    std::function<std::string(const TempFolder&)> command;
};

// What stands at the target's path before the command runs.
enum class Setup { Regular, LinkToRegular, LinkToDevice, Fifo, Folder, ReadOnly };

struct Case {
    Setup setup;
    const char* name;
    const char* refusal; // empty when the write must go through
};

const std::vector<Write>& Writes()
{
    static const std::vector<Write> writes = {
        {"level save", "levl.DAT",
         [](const TempFolder& temp, const fs::path& at) {
             WriteBytes(at, SampleDat());
             WriteBytes(temp / "levl.HDR", SampleHdr());
         },
         [](const TempFolder& temp) { return "resave " + Quoted(temp / "levl"); }},
        {"settings write", "tervale.cfg",
         [](const TempFolder&, const fs::path& at) {
             const std::string text = "[SECTION=OPTIONS]\r\nPATH=old\r\n[EOS]\r\n";
             WriteBytes(at, std::vector<std::uint8_t>(text.begin(), text.end()));
         },
         [](const TempFolder& temp) { return "settings set " + Quoted(temp / "tervale.cfg") + " OPTIONS PATH new"; }},
        {"pack add", "data.kiv",
         [](const TempFolder& temp, const fs::path& at) {
             WriteBytes(temp / "first.gif", PatternBytes(100, 1));
             ASSERT_EQ(RunCli("pack add " + Quoted(at) + " " + Quoted(temp / "first.gif")).exitCode, 0);
             fs::remove(temp / "first.gif");
         },
         [](const TempFolder& temp) {
             WriteBytes(temp / "second.gif", PatternBytes(50, 2));
             return "pack add " + Quoted(temp / "data.kiv") + " " + Quoted(temp / "second.gif");
         }},
        {"PNG output", "map.png", [](const TempFolder&, const fs::path& at) { WriteBytes(at, PatternBytes(10, 3)); },
         [](const TempFolder& temp) {
             WriteBytes(temp / "src.DAT", SampleDat());
             WriteBytes(temp / "src.HDR", SampleHdr());
             return "render " + Quoted(temp / "src") + " -o " + Quoted(temp / "map.png");
         }},
    };
    return writes;
}

// Runs the command line as an ordinary user when the tests run as root, since
// permissions stop nothing for root.
CliRun RunAsUser(const std::string& commandLine, bool unprivileged)
{
    if (!unprivileged || ::geteuid() != 0) {
        return RunCommand(commandLine);
    }
    int pipeEnds[2];
    if (::pipe(pipeEnds) != 0) {
        return {-1, "no pipe"};
    }
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(pipeEnds[0]);
        if (::setgid(65534) != 0 || ::setuid(65534) != 0) {
            ::_exit(100);
        }
        const CliRun run = RunCommand(commandLine);
        const std::string report = std::to_string(run.exitCode) + "\n" + run.output;
        const ssize_t written = ::write(pipeEnds[1], report.data(), report.size());
        ::_exit(written == static_cast<ssize_t>(report.size()) ? 0 : 101);
    }
    ::close(pipeEnds[1]);
    std::string report;
    char buffer[4096];
    for (ssize_t got; (got = ::read(pipeEnds[0], buffer, sizeof buffer)) > 0;) {
        report.append(buffer, static_cast<std::size_t>(got));
    }
    ::close(pipeEnds[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    const std::size_t line = report.find('\n');
    if (line == std::string::npos) {
        return {-1, "the unprivileged run said nothing"};
    }
    return {std::stoi(report.substr(0, line)), report.substr(line + 1)};
}

std::vector<fs::path> FolderEntries(const fs::path& folder)
{
    std::vector<fs::path> entries;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder)) {
        // A level's lock file stays beside the pair once made.
        if (entry.path().extension() != ".lock") {
            entries.push_back(entry.path().filename());
        }
    }
    std::sort(entries.begin(), entries.end());
    return entries;
}

class ReplaceRuleTest : public ::testing::TestWithParam<Case> {};

TEST_P(ReplaceRuleTest, EveryWriteFollowsTheRule)
{
    const Case& c = GetParam();
    if (c.setup == Setup::LinkToDevice && ::geteuid() != 0) {
        GTEST_SKIP() << "making a device node needs root";
    }
    for (const Write& write : Writes()) {
        SCOPED_TRACE(write.name + " over " + c.name);
        TempFolder temp;
        TempFolder elsewhere; // where links point
        const fs::path at = temp / write.file;
        fs::path real = at; // the file that holds the bytes
        switch (c.setup) {
        case Setup::Regular:
        case Setup::ReadOnly:
            write.makeOld(temp, at);
            fs::permissions(at, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
            break;
        case Setup::LinkToRegular:
            real = elsewhere / ("real-" + write.file);
            write.makeOld(temp, real);
            fs::permissions(real, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
            fs::create_symlink(real, at);
            break;
        case Setup::LinkToDevice:
            real = elsewhere / "null-device";
            ASSERT_EQ(::mknod(real.c_str(), S_IFCHR | 0666, ::makedev(1, 3)), 0);
            write.makeOld(temp, at); // the pair's other file, where there is one
            fs::remove(at);
            fs::create_symlink(real, at);
            break;
        case Setup::Fifo:
            write.makeOld(temp, at);
            fs::remove(at);
            ASSERT_EQ(::mkfifo(at.c_str(), 0666), 0);
            break;
        case Setup::Folder:
            write.makeOld(temp, at);
            fs::remove(at);
            fs::create_directory(at);
            break;
        }
        const std::string command = write.command(temp); // may add an input file of its own
        const bool readOnly = c.setup == Setup::ReadOnly;
        if (readOnly) {
            // Readable by the ordinary user, writable by nobody but root;
            // the folder itself stays open, so only the file's own bits stop
            // the write.
            fs::permissions(temp.Path(), fs::perms::all);
            for (const fs::directory_entry& entry : fs::directory_iterator(temp.Path())) {
                fs::permissions(entry.path(), fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
            }
        }
        const std::vector<fs::path> before = FolderEntries(temp.Path());
        const std::vector<fs::path> beforeElsewhere = FolderEntries(elsewhere.Path());
        const std::vector<std::uint8_t> oldBytes =
            fs::is_regular_file(real) ? ReadBytes(real) : std::vector<std::uint8_t>();
        const struct stat oldInfo = [&] {
            struct stat info {};
            ::stat(real.c_str(), &info);
            return info;
        }();

        // The time limit turns a read that blocks on a FIFO into a failure.
        const CliRun run = RunAsUser("timeout 20 " + std::string(TERVALE_CLI) + " " + command, readOnly);
        struct stat newInfo {};
        ::stat(real.c_str(), &newInfo);
        if (std::string(c.refusal).empty()) {
            EXPECT_EQ(run.exitCode, 0) << run.output;
            EXPECT_NE(newInfo.st_ino, oldInfo.st_ino) << "the file was not replaced";
        } else {
            EXPECT_EQ(run.exitCode, 1) << run.output;
            EXPECT_NE(run.output.find(c.refusal), std::string::npos) << run.output;
            EXPECT_NE(run.output.find(write.file), std::string::npos) << "the message names no file: " << run.output;
        }
        // The link stays a link, a special file stays what it was, and no
        // temporary is left in either folder.
        EXPECT_EQ(newInfo.st_mode, oldInfo.st_mode) << "the file's type or permission bits changed";
        if (c.setup == Setup::LinkToRegular || c.setup == Setup::LinkToDevice) {
            EXPECT_TRUE(fs::is_symlink(at)) << "the link was replaced";
        }
        if (!std::string(c.refusal).empty() && !oldBytes.empty()) {
            EXPECT_EQ(ReadBytes(real), oldBytes);
        }
        EXPECT_EQ(FolderEntries(temp.Path()), before);
        EXPECT_EQ(FolderEntries(elsewhere.Path()), beforeElsewhere);
        fs::permissions(temp.Path(), fs::perms::owner_all);
    }
}

std::string CaseName(const ::testing::TestParamInfo<Case>& param)
{
    static const char* const names[] = {"Regular", "LinkToRegular", "LinkToDevice", "Fifo", "Folder", "ReadOnly"};
    return names[static_cast<int>(param.param.setup)];
}

const Case cases[] = {
    {Setup::Regular, "a regular file", ""},
    {Setup::LinkToRegular, "a link to a regular file", ""},
    {Setup::LinkToDevice, "a link to a device node", "is a character device"},
    {Setup::Fifo, "a FIFO", "is a FIFO"},
    {Setup::Folder, "a folder", "is a folder"},
    {Setup::ReadOnly, "a read-only file", "is read-only"},
};

INSTANTIATE_TEST_SUITE_P(Cases, ReplaceRuleTest, ::testing::ValuesIn(cases), CaseName);

} // namespace
} // namespace tervale::test
