#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace tervale::files {

// Level and program files are named without regard to case, as on the game's
// own platform. Each component of the path is matched to an existing file or
// folder whose name differs at most in ASCII case (an exact match wins); from
// the first component that matches nothing, the rest is used as given.
std::filesystem::path ResolvePathNoCase(const std::filesystem::path& path);

// The reason the last failed system call gave.
std::string LastErrorText();

enum class OpenMode {
    ReadOnly,         // a missing file is an error
    ReadWriteOrEmpty, // opened for reading and writing; a missing file in an existing folder reads as empty and
                      // is not created
    ReadOnlyOrEmpty,  // opened for reading only; a missing file in an existing folder reads as empty
};

struct FileBytes {
    bool ok = false;
    std::vector<std::uint8_t> bytes; // at most the bytes asked for; fewer when the file is shorter
    std::string error;               // the reason when not ok
    std::uint64_t fileSize = 0;      // the whole file's length
    bool missing = false;            // read as empty because there is no such file (an ...OrEmpty mode)
};

// Reads up to maxBytes from the start of an ordinary file, never more, without
// blocking; a FIFO, device, socket or folder is refused with the reason.
FileBytes ReadFilePrefix(const std::filesystem::path& path, std::size_t maxBytes, OpenMode mode);

} // namespace tervale::files
