#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace tervale::test {

// A folder of its own for one test, removed with everything in it afterwards.
class TempFolder {
public:
    TempFolder();
    ~TempFolder();
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::filesystem::path& Path() const { return m_path; }
    std::filesystem::path operator/(const std::string& name) const { return m_path / name; }

private:
    std::filesystem::path m_path;
};

std::vector<std::uint8_t> ReadBytes(const std::filesystem::path& path);
void WriteBytes(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes);
// The number of entries in a folder, leaving out the lock files that reading
// or saving a level leaves beside its pair (".NAME.DAT.lock").
std::ptrdiff_t CountEntries(const std::filesystem::path& folder);
// Bytes whose values follow a fixed pattern, so carried-over ranges can be told apart.
std::vector<std::uint8_t> PatternBytes(std::size_t size, std::uint8_t salt);

} // namespace tervale::test
