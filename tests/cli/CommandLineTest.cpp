#include <gtest/gtest.h>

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

namespace tervale::test {
namespace {

// Whatever a command lets through ends the program with status 1 and a
// message, never with an abort; the command's own failures keep their status.
TEST(CommandLineTest, EveryWayACommandEndsGivesAStatusAndAMessage)
{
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
        {"usage error", [] {}, {"--no-such-option"}, 109, "--no-such-option"},
    };
    for (const auto& c : cases) {
        CLI::App app{"test"};
        app.require_subcommand(1);
        app.add_subcommand("run", "runs the case")->callback(c.command);
        std::vector<const char*> arguments{"tervale-cli", "run"};
        arguments.insert(arguments.end(), c.extra.begin(), c.extra.end());
        std::ostringstream errors;
        EXPECT_EQ(cli::RunCommandLine(app, static_cast<int>(arguments.size()), arguments.data(), errors), c.status)
            << c.what;
        EXPECT_NE(errors.str().find(c.says), std::string::npos) << c.what << ": " << errors.str();
        if (c.status == 1 && !c.says.empty()) {
            EXPECT_EQ(errors.str().rfind("tervale-cli: ", 0), 0U) << c.what << ": " << errors.str();
        }
    }
}

// The installed program: statuses as scripts see them.
TEST(CommandLineTest, TheProgramsExitStatuses)
{
    EXPECT_EQ(RunCli("--help").exitCode, 0);
    EXPECT_EQ(RunCli("").exitCode, 106); // a subcommand is required
    EXPECT_EQ(RunCli("info").exitCode, 106);
    EXPECT_EQ(RunCli("info /nonexistent/level").exitCode, 1);
}

} // namespace
} // namespace tervale::test
