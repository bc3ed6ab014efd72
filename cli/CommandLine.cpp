#include "CommandLine.h"

#include <cstdlib>
#include <exception>
#include <iostream>
#include <memory>
#include <new>
#include <string>
#include <vector>

namespace tervale::cli {
namespace {

// The reason of the exception being handled, in words for the user.
std::string CurrentReason()
{
    try {
        throw;
    } catch (const std::bad_alloc&) {
        return "out of memory";
    } catch (const std::exception& error) {
        return error.what();
    } catch (...) {
        return "an unknown error";
    }
}

[[noreturn]] void ReportAndExit()
{
    std::string reason = "an unknown error";
    if (std::current_exception()) {
        reason = CurrentReason();
    }
    std::cerr << "tervale-cli: stopped by " << reason << '\n' << std::flush;
    std::_Exit(ExitFailed);
}

// The subcommand a usage error belongs to: the last one chosen at each level.
const CLI::App& ChosenCommand(const CLI::App& app, std::string& path)
{
    path = app.get_name().empty() ? "tervale-cli" : app.get_name();
    const CLI::App* command = &app;
    for (auto chosen = command->get_subcommands(); !chosen.empty(); chosen = command->get_subcommands()) {
        command = chosen.back();
        path += ' ' + command->get_name();
    }
    return *command;
}

// The reason of a usage error. CLI11 says only "A subcommand is required" when
// the word in the place of the subcommand is none of them.
std::string UsageReason(const CLI::App& app, const CLI::ParseError& error)
{
    std::string path;
    const CLI::App& command = ChosenCommand(app, path);
    const std::vector<std::string> left = command.remaining();
    if (dynamic_cast<const CLI::RequiredError*>(&error) != nullptr && command.get_require_subcommand_min() > 0 &&
        !left.empty()) {
        return (left.front().starts_with('-') ? "unknown option " : "unknown subcommand ") + left.front();
    }
    return error.what();
}

} // namespace

std::string UsageLine(const CLI::App& app)
{
    std::string path;
    const CLI::App& command = ChosenCommand(app, path);
    const auto formatter = std::dynamic_pointer_cast<const CLI::Formatter>(command.get_formatter());
    std::string usage = formatter ? formatter->make_usage(&command, path) : "Usage: " + path;
    while (!usage.empty() && (usage.back() == '\n' || usage.back() == ' ')) {
        usage.pop_back();
    }
    return usage;
}

int RunCommandLine(CLI::App& app, int argc, const char* const* argv, std::ostream& errors)
{
    try {
        app.parse(argc, argv);
        return ExitDone;
    } catch (const CLI::CallForHelp& help) {
        return app.exit(help, std::cout, errors);
    } catch (const CLI::CallForAllHelp& help) {
        return app.exit(help, std::cout, errors);
    } catch (const CLI::Success& done) {
        return app.exit(done, std::cout, errors);
    } catch (const CLI::RuntimeError& failed) {
        // Fail has said why already.
        return failed.get_exit_code();
    } catch (const CLI::ParseError& error) {
        errors << UsageLine(app) << '\n' << "tervale-cli: " << UsageReason(app, error) << '\n';
        return ExitUsage;
    } catch (...) {
        errors << "tervale-cli: " << CurrentReason() << '\n';
        return ExitFailed;
    }
}

void InstallLastResortHandler()
{
    std::set_terminate(ReportAndExit);
}

} // namespace tervale::cli
