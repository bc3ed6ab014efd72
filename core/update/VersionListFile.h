#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

namespace tervale::update {

// The version list is a few lines; anything this large is not one.
inline constexpr std::uint64_t MaxVersionListBytes = 64ULL * 1024 * 1024;

struct VersionListRead {
    bool ok = false;
    bool missing = false; // nothing of that name (ok is false)
    std::string text;
    std::string error; // names the file and the reason when not ok and not missing
};

// Reads the downloaded version list back. The file is opened without waiting,
// so a FIFO or a device put in its place cannot hang the check; only a regular
// file is read, and one over MaxVersionListBytes is refused as too large.
VersionListRead ReadVersionList(const std::filesystem::path& path);

} // namespace tervale::update
