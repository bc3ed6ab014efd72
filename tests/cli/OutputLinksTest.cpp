// A loop of links, or a chain longer than the system follows, leads to no file:
// every command that writes a file refuses such an output with "NAME: too many
// levels of links", exits 1, and leaves the links and everything else as they
// were.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "CliRun.h"
#include "LevelBytes.h"
#include "TempFolder.h"

namespace tervale::test {
namespace {

namespace fs = std::filesystem;

struct Output {
    const char* command; // %F is the folder, %O the output's path
    const char* output;  // the file name the command writes
};

// "a" -> "b" -> "a".
void MakeLoop(const fs::path& at)
{
    fs::create_symlink(at.filename().string() + "-other", at);
    fs::create_symlink(at.filename(), at.parent_path() / (at.filename().string() + "-other"));
}

// at -> at-1 -> ... -> at-41 -> a file that does not exist yet: one link more
// than the system follows.
void MakeLongChain(const fs::path& at)
{
    constexpr int Links = 41;
    for (int i = 0; i < Links; ++i) {
        const fs::path from = i == 0 ? at : fs::path(at.string() + "-" + std::to_string(i));
        fs::create_symlink(at.filename().string() + "-" + std::to_string(i + 1), from);
    }
}

// Every entry of the folder with what it is and holds, links by their targets.
std::vector<std::string> Snapshot(const fs::path& folder)
{
    std::vector<std::string> entries;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder)) {
        const fs::path& path = entry.path();
        std::string line = path.filename().string();
        if (fs::is_symlink(fs::symlink_status(path))) {
            line += " -> " + fs::read_symlink(path).string();
        } else if (fs::is_regular_file(fs::symlink_status(path))) {
            const std::vector<std::uint8_t> bytes = ReadBytes(path);
            line += " " + std::to_string(bytes.size()) + " bytes " +
                    std::to_string(std::hash<std::string>()(std::string(bytes.begin(), bytes.end())));
        }
        entries.push_back(line);
    }
    std::sort(entries.begin(), entries.end());
    return entries;
}

TEST(OutputLinksTest, LoopsAndLongChainsAreRefusedByEveryOutput)
{
    const Output outputs[] = {
        {"render %F/levl -o %O", "out.png"},
        {"preview %F/levl -o %O", "out.png"},
        {"preview %F/levl --shaded -o %O", "out.png"},
        {"heightmap export %F/levl -o %O", "out.png"},
        {"pack extract %F/data.kiv first.gif %O", "out.gif"},
        {"sample %O --force", "made"},
        {"generate %O --seed 5", "made"},
    };
    const struct {
        const char* name;
        void (*make)(const fs::path&);
    } shapes[] = {{"a loop of links", MakeLoop}, {"a chain of 41 links", MakeLongChain}};

    for (const Output& output : outputs) {
        for (const auto& shape : shapes) {
            SCOPED_TRACE(std::string(output.command) + " over " + shape.name);
            TempFolder temp;
            WriteBytes(temp / "levl.DAT", SampleDat());
            WriteBytes(temp / "levl.HDR", SampleHdr());
            WriteBytes(temp / "first.gif", PatternBytes(100, 1));
            ASSERT_EQ(RunCli("pack add " + Quoted(temp / "data.kiv") + " " + Quoted(temp / "first.gif")).exitCode, 0);
            // A level's output is its .DAT: the pair's .HDR is an ordinary file.
            const bool level = std::string(output.output) == "made";
            const fs::path linked = temp / (level ? std::string("made.DAT") : std::string(output.output));
            if (level) {
                WriteBytes(temp / "made.HDR", SampleHdr());
            }
            shape.make(linked);
            const std::vector<std::string> before = Snapshot(temp.Path());

            std::string command = output.command;
            for (const auto& [mark, text] :
                 {std::pair{"%F", Quoted(temp.Path())}, std::pair{"%O", Quoted(temp / output.output)}}) {
                if (const std::size_t at = command.find(mark); at != std::string::npos) {
                    command.replace(at, 2, text);
                }
            }
            const CliRun run = RunCli(command);
            EXPECT_EQ(run.exitCode, 1) << run.output;
            EXPECT_NE(run.output.find(linked.filename().string() + ": too many levels of links"), std::string::npos)
                << run.output;
            std::vector<std::string> after = Snapshot(temp.Path());
            // Reading a level leaves its lock file beside it.
            std::erase_if(after,
                          [](const std::string& entry) { return entry.find(".DAT.lock ") != std::string::npos; });
            EXPECT_EQ(after, before) << "something was written";
        }
    }
}

} // namespace
} // namespace tervale::test
