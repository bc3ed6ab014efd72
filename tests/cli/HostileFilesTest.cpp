// Files that are not what a command expects never hang it, never make it run
// out of memory and are never written: a FIFO, a link to an endless device,
// a huge sparse file. Each is refused with a message naming the file.

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>

#include <sys/stat.h>
#include <unistd.h>

#include "CliRun.h"
#include "LevelBytes.h"
#include "TempFolder.h"
#include "level/DatFormat.h"

namespace tervale::test {
namespace {

namespace fs = std::filesystem;

// Makes what stands at a path: a FIFO, a link to an endless device, or a
// sparse file past the size limit of text files.
void MakeFifo(const fs::path& at)
{
    ASSERT_EQ(::mkfifo(at.c_str(), 0666), 0);
}
void MakeEndlessLink(const fs::path& at)
{
    fs::create_symlink("/dev/zero", at);
}
void MakeHugeSparse(const fs::path& at)
{
    WriteBytes(at, {});
    fs::resize_file(at, 65ull * 1024 * 1024);
}

TEST(HostileFilesTest, ReadersRefuseWhatIsNotAnOrdinaryFile)
{
    const struct {
        const char* what;
        const char* file;                           // the file that is made hostile
        std::function<void(const fs::path&)> make;  // what it becomes
        const char* arguments;                      // %F is the folder
        const char* message;
    } cases[] = {
        {"level that is a FIFO", "levl.DAT", MakeFifo, "info %F/levl", "is a FIFO"},
        {"level that is an endless device", "levl.DAT", MakeEndlessLink, "info %F/levl", "is a character device"},
        {"level header that is a FIFO", "levl.HDR", MakeFifo, "info %F/levl", "is a FIFO"},
        {"settings that are a FIFO", "tervale.cfg", MakeFifo, "settings get %F/tervale.cfg OPTIONS PATH", "is a FIFO"},
        {"settings that are an endless device", "tervale.cfg", MakeEndlessLink,
         "settings get %F/tervale.cfg OPTIONS PATH", "is a character device"},
        {"settings over 64 MiB", "tervale.cfg", MakeHugeSparse, "settings set %F/tervale.cfg OPTIONS PATH x",
         "too large"},
        {"catalogue that is a FIFO", "objects.ini", MakeFifo, "catalogue list %F/objects.ini", "is a FIFO"},
        {"catalogue over 64 MiB", "objects.ini", MakeHugeSparse, "catalogue list %F/objects.ini", "too large"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TempFolder temp;
        WriteBytes(temp / "levl.DAT", SampleDat());
        WriteBytes(temp / "levl.HDR", SampleHdr());
        fs::remove(temp / c.file);
        c.make(temp / c.file);
        std::string arguments = c.arguments;
        arguments.replace(arguments.find("%F"), 2, temp.Path().string());
        const CliRun run = RunCommand("timeout 20 " + std::string(TERVALE_CLI) + " " + arguments);
        EXPECT_NE(run.exitCode, 124) << "the command hung";
        EXPECT_NE(run.output.find(c.message), std::string::npos) << run.output;
        EXPECT_NE(run.output.find(c.file), std::string::npos) << run.output;
        if (fs::is_regular_file(fs::symlink_status(temp / c.file))) {
            EXPECT_EQ(fs::file_size(temp / c.file), 65ull * 1024 * 1024) << "the file was changed";
        }
    }
}

// A .DAT of the wrong length still loads, and the user is told what became
// of the missing or extra bytes; a resave writes what the editor would.
TEST(HostileFilesTest, WrongLengthLevelIsReportedAndResavedAsTheEditorWould)
{
    const struct {
        std::size_t size;
        const char* message;
    } cases[] = {
        {1, "levl.DAT is 1 byte; a level holds 192137: the rest reads as 0"},
        {level::dat::FileSize + 1000, "levl.DAT is 193137 bytes; a level holds 192137"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.size);
        TempFolder temp;
        std::vector<std::uint8_t> dat = SampleDat();
        PutHeight(dat, 5, 7, 2000);  // out of range: the redraw after a load clamps it
        PutHeight(dat, 6, 7, -300);
        dat.resize(c.size, 0x5A);
        WriteBytes(temp / "levl.DAT", dat);
        WriteBytes(temp / "levl.HDR", SampleHdr());
        const std::string level = Quoted(temp / "levl");

        const CliRun info = RunCli("info " + level);
        EXPECT_EQ(info.exitCode, 0) << info.output;
        EXPECT_NE(info.output.find(c.message), std::string::npos) << info.output;

        const CliRun resave = RunCli("resave " + level);
        EXPECT_EQ(resave.exitCode, 0) << resave.output;
        EXPECT_NE(resave.output.find(c.message), std::string::npos) << resave.output;
        const std::vector<std::uint8_t> saved = ReadBytes(temp / "levl.DAT");
        ASSERT_EQ(saved.size(), level::dat::FileSize);
        if (c.size > level::dat::FileSize) {
            const auto heightAt = [&](int x, int y) {
                const std::size_t at = level::dat::HeightOffset(x, y);
                return static_cast<std::int16_t>(saved[at] | saved[at + 1] << 8);
            };
            EXPECT_EQ(heightAt(5, 7), 1024);
            EXPECT_EQ(heightAt(6, 7), 0);
        }
    }
}

} // namespace
} // namespace tervale::test
