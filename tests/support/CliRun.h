#pragma once

#include <array>
#include <cstdio>
#include <filesystem>
#include <string>

#include <sys/wait.h>

namespace tervale::test {

struct CliRun {
    int exitCode;
    std::string output; // standard output and standard error
};

// Runs a shell command line, collecting what it prints.
inline CliRun RunCommand(const std::string& commandLine)
{
    const std::string command = commandLine + " 2>&1";
    FILE* pipe = ::popen(command.c_str(), "r");
    std::string output;
    std::array<char, 4096> buffer{};
    while (std::fgets(buffer.data(), buffer.size(), pipe) != nullptr) {
        output += buffer.data();
    }
    const int status = ::pclose(pipe);
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, output};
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

} // namespace tervale::test
