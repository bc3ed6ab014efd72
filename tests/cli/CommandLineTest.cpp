/*
 * Pins down what a caller sees for each way a command can end: status 0 for success and for help,
 * 1 when the work fails, and 2 when the command line cannot be run. The first test drives
 * cli::RunCommandLine in this process with tiny commands that return or throw. The others start
 * the real program through RunCliApart, which gives standard output and standard error separately,
 * so a message on the wrong stream is noticed.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <new>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "CliRun.h"
#include "CommandLine.h"
#include "Commands.h"
#include "TempFolder.h"

namespace tervale::test {
namespace {

// Whatever a command lets through ends the program with status 1 and a
// message, never with an abort; the command's own failures keep their status
// and a command line that cannot be run gives status 2 with the usage line.
TEST(CommandLineTest, EveryWayACommandEndsGivesAStatusAndAMessage)
{
    // Each row is a callback for the subcommand, any further arguments, the status and a piece of
    // the message. The two JSON rows throw the library's own exceptions: parsing a lone brace
    // fails, and dump refuses a string that is not UTF-8. Throwing 42 covers a value that is no
    // std::exception and so has no text of its own. The rows with a bad option or an extra
    // argument have a callback that does nothing, so their status 2 comes from the parsing.
    const struct {
        std::string what;
        std::function<void()> command;
        std::vector<const char*> extra;
        int status;
        std::string says;
    } cases[] = {
        {"success", [] {}, {}, 0, ""},
        {"Fail", [] { cli::Fail("no pack x.kiv"); }, {}, 1, ""},
        {"runtime error", [] { throw std::runtime_error("the disk went away"); }, {}, 1, "the disk went away"},
        {"JSON error", [] { const auto parsed = nlohmann::json::parse("{"); }, {}, 1, "parse error"},
        {"JSON of bad UTF-8", [] { const std::string text = nlohmann::json("\xff").dump(); }, {}, 1, "invalid UTF-8"},
        {"out of memory", [] { throw std::bad_alloc(); }, {}, 1, "out of memory"},
        {"anything else", [] { throw 42; }, {}, 1, "unknown error"},
        {"unknown option", [] {}, {"--no-such-option"}, 2, "--no-such-option"},
        {"extra argument", [] {}, {"extra"}, 2, "extra"},
        {"FailUsage", [] { cli::FailUsage("--players takes the letters B, R, Y and G"); }, {}, 2, "--players"},
    };
    for (const auto& c : cases) {
        // The app is built anew for each row because a CLI11 app holds its subcommands, their
        // callbacks and the results of a parse.
        CLI::App app{"test"};
        app.require_subcommand(1);
        // CLI11 calls the callback while it parses, so whatever the command throws comes out of
        // the parse, inside RunCommandLine.
        app.add_subcommand("run", "runs the case")->callback(c.command);
        // As in main, the first argument is the program's name; the extra ones come after run and
        // so are read as the subcommand's.
        std::vector<const char*> arguments{"tervale-cli", "run"};
        arguments.insert(arguments.end(), c.extra.begin(), c.extra.end());
        std::ostringstream errors;
        EXPECT_EQ(cli::RunCommandLine(app, static_cast<int>(arguments.size()), arguments.data(), errors), c.status)
            << c.what;
        EXPECT_NE(errors.str().find(c.says), std::string::npos) << c.what << ": " << errors.str();
        if (c.status == 1 && !c.says.empty()) {
            // Searching backwards from position 0 can match only at the very start, so this asks
            // whether the text begins with the prefix.
            EXPECT_EQ(errors.str().rfind("tervale-cli: ", 0), 0U) << c.what << ": " << errors.str();
        }
        if (c.status == 2) {
            // The usage line of the subcommand given, then the reason.
            EXPECT_EQ(errors.str().rfind("Usage: tervale-cli run", 0), 0U) << c.what << ": " << errors.str();
            // The newline before the prefix shows that the reason has a line of its own below the
            // usage.
            EXPECT_NE(errors.str().find("\ntervale-cli: "), std::string::npos) << c.what << ": " << errors.str();
        }
    }
}

// The installed program: statuses as scripts see them. Help is no error.
TEST(CommandLineTest, HelpGoesToStandardOutputWithStatusZero)
{
    TempFolder temp;
    // Help is asked for at three depths: the program, a subcommand, and a subcommand of a
    // subcommand.
    for (const std::string arguments : {"--help", "info --help", "heightmap export --help"}) {
        const CliStreams run = RunCliApart(arguments, temp / "errors.txt");
        EXPECT_EQ(run.exitCode, 0) << arguments;
        EXPECT_NE(run.output.find("Usage: tervale-cli"), std::string::npos) << arguments << ": " << run.output;
        EXPECT_EQ(run.errors, "") << arguments;
    }
}

// Command lines that cannot be run: status 2, nothing on standard output, the
// usage line of the (sub)command given and the reason on standard error, and
// no file made or changed.
TEST(CommandLineTest, UsageErrorsGiveStatusTwoAndTheUsageLine)
{
    TempFolder temp;
    ASSERT_EQ(RunCli("sample " + Quoted(temp / "Sample") + " --seed 3").exitCode, 0);
    // The pair is kept as it was made and compared after all the cases, some of which name
    // commands that would write to it.
    const std::vector<std::uint8_t> dat = ReadBytes(temp / "Sample.DAT");
    const std::vector<std::uint8_t> hdr = ReadBytes(temp / "Sample.HDR");
    const std::string level = Quoted(temp / "Sample");
    const std::string png = " -o " + Quoted(temp / "out.png");
    // Each row is wrong in one way, so that the reason is sure to be about it. The pitch of 95
    // comes with --shaded, while --yaw is given without it; the bad --max-height goes with a file
    // that exists; and the seed too long for 64 bits is for a level name not yet taken. 1e400 is
    // beyond the range of a double, whose largest value is about 1.8e308.
    const struct {
        std::string arguments;
        std::string usage; // the usage line starts so
        std::string says;  // and the reason holds this
    } cases[] = {
        {"", "Usage: tervale-cli [OPTIONS] SUBCOMMAND", "subcommand"},
        {"nonsense", "Usage: tervale-cli [OPTIONS] SUBCOMMAND", "unknown subcommand nonsense"},
        {"--no-such-option", "Usage: tervale-cli [OPTIONS] SUBCOMMAND", "--no-such-option"},
        {"info", "Usage: tervale-cli info", "LEVEL"},
        {"info " + level + " --no-such-option", "Usage: tervale-cli info", "--no-such-option"},
        {"info " + level + " extra", "Usage: tervale-cli info", "extra"},
        {"render " + level, "Usage: tervale-cli render", "--output"},
        {"render " + level + " -o", "Usage: tervale-cli render", "-o"},
        {"render " + level + png + " --seed abc", "Usage: tervale-cli render", "abc"},
        {"render " + level + png + " --seed -5", "Usage: tervale-cli render", "-5"},
        {"sample " + Quoted(temp / "Other") + " --seed 99999999999999999999999", "Usage: tervale-cli sample",
         "99999999999999999999999"},
        {"filter " + level + " nonsense", "Usage: tervale-cli filter", "nonsense"},
        {"generate " + level + " --players BRX", "Usage: tervale-cli generate", "'X'"},
        {"generate " + level + " --filters 1e400", "Usage: tervale-cli generate", "--filters"},
        {"preview " + level + png + " --shaded --pitch 95", "Usage: tervale-cli preview", "--pitch"},
        {"preview " + level + png + " --yaw 10", "Usage: tervale-cli preview", "--shaded"},
        {"heightmap", "Usage: tervale-cli heightmap", "subcommand"},
        {"heightmap bogus " + level, "Usage: tervale-cli heightmap", "unknown subcommand bogus"},
        {"heightmap export " + level + " --bits 12 -o " + Quoted(temp / "h.png"), "Usage: tervale-cli heightmap export",
         "12"},
        {"heightmap export " + level + " --raw --bits 8 -o " + Quoted(temp / "h.r16"),
         "Usage: tervale-cli heightmap export", "16-bit words"},
        {"heightmap import " + level + " " + Quoted(temp / "Sample.DAT") + " --max-height 0",
         "Usage: tervale-cli heightmap import", "--max-height"},
        {"pack add " + Quoted(temp / "data.kiv"), "Usage: tervale-cli pack add", "FILE"},
        {"settings set " + Quoted(temp / "t.cfg") + " Options Path", "Usage: tervale-cli settings set", "VALUE"},
    };
    for (const auto& c : cases) {
        // Standard error is caught in errors.txt inside the same folder, which is why that name is
        // in the list of files at the end.
        const CliStreams run = RunCliApart(c.arguments, temp / "errors.txt");
        EXPECT_EQ(run.exitCode, 2) << c.arguments << ": " << run.errors;
        EXPECT_EQ(run.output, "") << c.arguments;
        EXPECT_EQ(run.errors.rfind(c.usage, 0), 0U) << c.arguments << ": " << run.errors;
        const std::size_t reason = run.errors.find("\ntervale-cli: ");
        // Without a reason line the search below would start at npos and could find nothing, so
        // the test stops here and shows the whole text.
        ASSERT_NE(reason, std::string::npos) << c.arguments << ": " << run.errors;
        // The search starts at the reason because the usage line may itself hold words such as
        // LEVEL or FILE, which would satisfy the check without any reason given.
        EXPECT_NE(run.errors.find(c.says, reason), std::string::npos) << c.arguments << ": " << run.errors;
    }
    EXPECT_EQ(ReadBytes(temp / "Sample.DAT"), dat);
    EXPECT_EQ(ReadBytes(temp / "Sample.HDR"), hdr);
    // Listing the folder catches any file made by a refused command, under whatever name, such as
    // out.png, h.png or the level Other.
    std::vector<std::string> files;
    for (const auto& entry : std::filesystem::directory_iterator(temp.Path())) {
        // A command that read the level leaves the pair's lock file.
        if (entry.path().extension() != ".lock") {
            files.push_back(entry.path().filename().string());
        }
    }
    // A directory is listed in no fixed order. Sorting goes by byte value, so the capital S of
    // Sample comes before the small e of errors.txt.
    std::sort(files.begin(), files.end());
    EXPECT_EQ(files, (std::vector<std::string>{"Sample.DAT", "Sample.HDR", "errors.txt"}));
}

// The work failing is status 1 with the reason alone: no usage line.
TEST(CommandLineTest, FailuresOfTheWorkGiveStatusOne)
{
    TempFolder temp;
    ASSERT_EQ(RunCli("sample " + Quoted(temp / "Sample") + " --seed 3").exitCode, 0);
    // The first row holds the complete message up to its newline, with the path as it was given
    // and .DAT added; the others need only the telling part.
    const struct {
        std::string arguments;
        std::string says;
    } cases[] = {
        {"info " + Quoted(temp / "missing"), "tervale-cli: no level " + (temp / "missing").string() + ".DAT\n"},
        {"render " + Quoted(temp / "missing") + " -o " + Quoted(temp / "out.png"), "missing.DAT"},
        {"sample " + Quoted(temp / "Sample"), "exists already"},
        {"pack list " + Quoted(temp / "none.kiv"), "none.kiv"},
    };
    for (const auto& c : cases) {
        const CliStreams run = RunCliApart(c.arguments, temp / "errors.txt");
        // These command lines are well formed, so the status must be 1: a script can then tell
        // work that failed from a command it wrote wrongly.
        EXPECT_EQ(run.exitCode, 1) << c.arguments << ": " << run.errors;
        EXPECT_EQ(run.errors.rfind("tervale-cli: ", 0), 0U) << c.arguments << ": " << run.errors;
        EXPECT_NE(run.errors.find(c.says), std::string::npos) << c.arguments << ": " << run.errors;
        EXPECT_EQ(run.errors.find("Usage:"), std::string::npos) << c.arguments << ": " << run.errors;
    }
}

} // namespace
} // namespace tervale::test
