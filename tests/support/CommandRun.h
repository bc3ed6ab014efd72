// Running a shell command line from a test and collecting what it prints.
#pragma once

#include <array>
#include <cstdio>
#include <string>

#include <sys/wait.h>

namespace tervale::test {

struct CliRun {
    int exitCode;
    std::string output; // standard output and standard error
};

// Runs a shell command line as it stands, collecting its standard output.
inline CliRun RunCommandAsIs(const std::string& command)
{
    FILE* pipe = ::popen(command.c_str(), "r");
    std::string output;
    std::array<char, 4096> buffer{};
    while (std::fgets(buffer.data(), buffer.size(), pipe) != nullptr) {
        output += buffer.data();
    }
    const int status = ::pclose(pipe);
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, output};
}

} // namespace tervale::test
