#pragma once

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

// The whole content of a file. A folder is not a file.
TextFileRead ReadTextFile(const std::filesystem::path& path);

// The lines of a text: each ends at a line feed, and one carriage return before
// it (or at the very end) is not part of the line. A final line end does not
// start another line, so an empty text has no lines.
std::vector<std::string_view> SplitLines(std::string_view text);

// Upper or lower case for the ASCII letters; other bytes stay as they are.
std::string UpperCase(std::string_view text);
std::string LowerCase(std::string_view text);

// True when the file can be opened for reading; a folder is not a file. The
// name is matched without regard to case.
bool FileExists(const std::filesystem::path& path);

// Carriage return + line feed.
std::string CrLf();

// The text without its NUL characters, then without the spaces at its end
// (tabs and other blanks stay).
std::string StripNul(std::string_view text);

} // namespace tervale::files
