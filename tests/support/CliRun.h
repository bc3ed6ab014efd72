#pragma once

#include <array>
#include <cstdio>
#include <filesystem>
#include <string>

#include "CommandRun.h"

namespace tervale::test {

// Runs a shell command line, collecting what it prints.
inline CliRun RunCommand(const std::string& commandLine)
{
    return RunCommandAsIs(commandLine + " 2>&1");
}

// Runs tervale-cli (its path is TERVALE_CLI, set by the test build) with the
// arguments as a shell would split them.
inline CliRun RunCli(const std::string& arguments)
{
    return RunCommand(std::string(TERVALE_CLI) + " " + arguments);
}

inline std::string Quoted(const std::filesystem::path& path)
{
    return "'" + path.string() + "'";
}

struct CliStreams {
    int exitCode;
    std::string output; // standard output only
    std::string errors; // standard error only
};

// Runs tervale-cli with standard output and standard error kept apart; the
// errors pass through errorFile, which is overwritten.
inline CliStreams RunCliApart(const std::string& arguments, const std::filesystem::path& errorFile)
{
    const CliRun run = RunCommandAsIs(std::string(TERVALE_CLI) + " " + arguments + " 2>" + Quoted(errorFile));
    std::string errors;
    if (FILE* file = std::fopen(errorFile.c_str(), "rb")) {
        std::array<char, 4096> buffer{};
        for (std::size_t got = 0; (got = std::fread(buffer.data(), 1, buffer.size(), file)) > 0;) {
            errors.append(buffer.data(), got);
        }
        std::fclose(file);
    }
    return {run.exitCode, run.output, errors};
}

} // namespace tervale::test
