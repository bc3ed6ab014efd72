#pragma once

#include <iosfwd>
#include <string>
#include <string_view>
#include <vector>

#include <CLI/CLI.hpp>

namespace tervale::cli {

// Exit statuses of tervale-cli, as scripts rely on them.
enum ExitStatus : int {
    ExitDone = 0,   // the work was done (and --help)
    ExitFailed = 1, // the work could not be done; the reason is on standard error
    ExitUsage = 2,  // the command line was wrong; the usage line and the reason are on standard error
};

// Parses the arguments and runs the chosen subcommand. Returns the exit
// status: ExitDone on success and for --help (printed on standard output);
// ExitUsage for a command line that cannot be run (an unknown option or
// subcommand, a missing or extra argument, a bad value), after "Usage: ..."
// of the (sub)command that was given and "tervale-cli: REASON"; ExitFailed
// when the work fails, either through Fail or through any exception a
// command lets through ("tervale-cli: REASON"), so that no command ends in an
// abort.
int RunCommandLine(CLI::App& app, int argc, const char* const* argv, std::ostream& errors);

// The usage line of the deepest subcommand the command line chose, such as
// "Usage: tervale-cli info [OPTIONS] LEVEL".
std::string UsageLine(const CLI::App& app);

// The number of single-letter slips (a letter left out, added, changed, or two
// neighbouring letters swapped) that turn one word into the other.
std::size_t EditDistance(std::string_view from, std::string_view to);

// The name closest to a mistyped word, for "did you mean": the one needing
// the fewest slips, the first of those in the list, when it is close enough to
// be a slip at all (one slip in a word of up to three letters, two in a
// longer one); otherwise an empty text.
std::string ClosestName(std::string_view word, const std::vector<std::string>& names);

// Turns an exception that escapes where none may (a destructor, a noexcept
// function) into the same message and status 1 instead of an abort.
void InstallLastResortHandler();

} // namespace tervale::cli
