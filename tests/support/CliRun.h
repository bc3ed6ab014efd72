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

// Runs tervale-cli (its path is TERVALE_CLI, set by the test build) with the
// arguments as a shell would split them.
inline CliRun RunCli(const std::string& arguments)
{
    const std::string command = std::string(TERVALE_CLI) + " " + arguments + " 2>&1";
    FILE* pipe = ::popen(command.c_str(), "r");
    std::string output;
    std::array<char, 4096> buffer{};
    while (std::fgets(buffer.data(), buffer.size(), pipe) != nullptr) {
        output += buffer.data();
    }
    const int status = ::pclose(pipe);
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, output};
}

inline std::string Quoted(const std::filesystem::path& path)
{
    return "'" + path.string() + "'";
}

} // namespace tervale::test
