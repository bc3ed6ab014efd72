#include "CommandLine.h"

#include <algorithm>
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
// the word in the place of the subcommand is none of them; a word close to one
// of them is taken for a slip and that name suggested.
std::string UsageReason(const CLI::App& app, const CLI::ParseError& error)
{
    std::string path;
    const CLI::App& command = ChosenCommand(app, path);
    const std::vector<std::string> left = command.remaining();
    if (dynamic_cast<const CLI::RequiredError*>(&error) != nullptr && command.get_require_subcommand_min() > 0 &&
        !left.empty()) {
        if (left.front().starts_with('-')) {
            return "unknown option " + left.front();
        }
        std::vector<std::string> names;
        for (const CLI::App* subcommand : command.get_subcommands([](const CLI::App*) { return true; })) {
            names.push_back(subcommand->get_name());
        }
        const std::string closest = ClosestName(left.front(), names);
        return "unknown subcommand " + left.front() + (closest.empty() ? "" : "; did you mean `" + closest + "`?");
    }
    return error.what();
}

} // namespace

std::size_t EditDistance(std::string_view from, std::string_view to)
{
    // Rows of the table of distances between prefixes; a swap of two
    // neighbouring letters counts as one slip, as a typist makes it.
    std::vector<std::size_t> before(to.size() + 1);
    std::vector<std::size_t> previous(to.size() + 1);
    std::vector<std::size_t> current(to.size() + 1);
    for (std::size_t j = 0; j <= to.size(); ++j) {
        previous[j] = j;
    }
    for (std::size_t i = 1; i <= from.size(); ++i) {
        current[0] = i;
        for (std::size_t j = 1; j <= to.size(); ++j) {
            const std::size_t change = from[i - 1] == to[j - 1] ? 0 : 1;
            current[j] = std::min({previous[j] + 1, current[j - 1] + 1, previous[j - 1] + change});
            if (i > 1 && j > 1 && from[i - 1] == to[j - 2] && from[i - 2] == to[j - 1]) {
                current[j] = std::min(current[j], before[j - 2] + 1);
            }
        }
        before.swap(previous);
        previous.swap(current);
    }
    return previous[to.size()];
}

std::string ClosestName(std::string_view word, const std::vector<std::string>& names)
{
    // Two slips are allowed in a word of four letters or more, one in a
    // shorter word: beyond that the word is more likely another thing.
    const std::size_t allowed = word.size() >= 4 ? 2 : 1;
    std::string closest;
    std::size_t best = allowed + 1;
    for (const std::string& name : names) {
        const std::size_t distance = EditDistance(word, name);
        if (distance < best) {
            best = distance;
            closest = name;
        }
    }
    return closest;
}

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
