#pragma once

#include <string>

namespace tervale::app {

// The program's version: major, minor and revision.
inline constexpr int VersionMajor = 1;
inline constexpr int VersionMinor = 3;
inline constexpr int VersionRevision = 1;

// "1.3.1": the three numbers as plain decimals joined by ".".
inline std::string VersionText()
{
    return std::to_string(VersionMajor) + "." + std::to_string(VersionMinor) + "." + std::to_string(VersionRevision);
}

} // namespace tervale::app
