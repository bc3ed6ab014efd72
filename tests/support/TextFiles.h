#pragma once

#include <filesystem>
#include <string>

#include "TempFolder.h"

namespace tervale::test {

// A file's bytes as a text, and a text written as a file's bytes, unchanged.
inline std::string ReadText(const std::filesystem::path& path)
{
    const std::vector<std::uint8_t> bytes = ReadBytes(path);
    return {bytes.begin(), bytes.end()};
}

inline void WriteText(const std::filesystem::path& path, const std::string& text)
{
    WriteBytes(path, std::vector<std::uint8_t>(text.begin(), text.end()));
}

} // namespace tervale::test
