#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace tervale::files {

// The editor's own text files (settings, object catalogue) are 8-bit text with
// carriage return + line feed line ends. Reading also accepts a line feed alone
// and a last line without an end; bytes are kept as they are.

struct TextFileRead {
    bool ok = false;
    bool missing = false; // the file does not exist (ok is false)
    std::string text;
    std::string error; // the reason when not ok
};

// The largest settings, catalogue, registry or version file that is read.
inline constexpr std::uint64_t MaxTextFileSize = 64ull * 1024 * 1024;

// The whole content of an ordinary file, read without blocking: a FIFO,
// device, socket or folder is refused, and so is a file over MaxTextFileSize.
TextFileRead ReadTextFile(const std::filesystem::path& path);

// The lines of a text: each ends at a line feed, and one carriage return before
// it (or at the very end) is not part of the line. A final line end does not
// start another line, so an empty text has no lines.
std::vector<std::string_view> SplitLines(std::string_view text);

// Upper or lower case for the ASCII letters; other bytes stay as they are.
std::string UpperCase(std::string_view text);
std::string LowerCase(std::string_view text);

// True when the file can be opened for reading; only an ordinary file counts. The
// name is matched without regard to case.
bool FileExists(const std::filesystem::path& path);

// Carriage return + line feed.
std::string CrLf();

// The text without its NUL characters, then without the spaces at its end
// (tabs and other blanks stay).
std::string StripNul(std::string_view text);

} // namespace tervale::files
