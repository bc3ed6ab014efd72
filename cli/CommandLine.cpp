#include "CommandLine.h"

#include <cstdlib>
#include <exception>
#include <iostream>
#include <new>
#include <string>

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
    std::_Exit(1);
}

} // namespace

int RunCommandLine(CLI::App& app, int argc, const char* const* argv, std::ostream& errors)
{
    try {
        app.parse(argc, argv);
        return 0;
    } catch (const CLI::ParseError& error) {
        // Usage errors, --help and Fail: CLI11 prints and chooses the status.
        return app.exit(error, std::cout, errors);
    } catch (...) {
        errors << "tervale-cli: " << CurrentReason() << '\n';
        return 1;
    }
}

void InstallLastResortHandler()
{
    std::set_terminate(ReportAndExit);
}

} // namespace tervale::cli
