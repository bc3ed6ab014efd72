#pragma once

#include <iosfwd>

#include <CLI/CLI.hpp>

namespace tervale::cli {

// Parses the arguments and runs the chosen subcommand. Returns the exit
// status: 0 on success, CLI11's status for usage errors and Fail, and 1 with
// "tervale-cli: REASON" on errors for any exception a command lets through,
// so that no command ends in an abort.
int RunCommandLine(CLI::App& app, int argc, const char* const* argv, std::ostream& errors);

// Turns an exception that escapes where none may (a destructor, a noexcept
// function) into the same message and status 1 instead of an abort.
void InstallLastResortHandler();

} // namespace tervale::cli
