#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "files/FileKind.h"

namespace tervale::files {

// Files the editor keeps for itself beside a level (a save's journal, its
// temporaries, the pair's lock) are read and renamed only when they are what
// the editor made: an ordinary file of one link, reached without following a
// link, owned by the running user or by the owner of the level beside it.
// Anything else may have been put there to make a save write or rename
// something outside the level's folder, so it is reported and left alone.
struct OwnFile {
    FileDescriptor fd; // open for reading when problem is empty
    std::uint64_t size = 0;
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    bool missing = false; // nothing has that name
    std::string problem;  // why the file is not ours to use ("... is a symbolic link"), else empty
};

// Opens such a file for reading without following a link and checks it;
// ownerReference is the level file whose owner may own it too.
OwnFile OpenOwnFile(const std::filesystem::path& path, const std::filesystem::path& ownerReference);

// Reads up to maxBytes of an opened file from its start.
bool ReadOwnFile(const OwnFile& file, std::size_t maxBytes, std::vector<std::uint8_t>& bytes);

} // namespace tervale::files
