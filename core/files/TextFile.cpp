/*
 * Reads a text file whole into memory, up to a size limit, and supplies byte-level string helpers
 * for such text. ReadTextFile opens the file through OpenRegularFile and tests the size before
 * reading and again after each chunk, so a caller gets the complete text or a reason with no
 * partial text. SplitLines then cuts a text into views that own nothing, so the text must outlive
 * its lines. Nothing is shared between calls.
 */
#include "files/TextFile.h"

#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "files/FileKind.h"
#include "files/FileSystem.h"

namespace tervale::files {
namespace fs = std::filesystem;

TextFileRead ReadTextFile(const fs::path& path)
{
    TextFileRead result;
    OpenedFile file = OpenRegularFile(path, O_RDONLY);
    if (!file.fd.IsOpen()) {
        result.missing = file.missing;
        result.error = file.error;
        return result;
    }
    if (file.size > MaxTextFileSize) {
        result.error = path.filename().string() + " is too large (" + std::to_string(file.size) + " bytes; at most " +
                       std::to_string(MaxTextFileSize) + " are read)";
        return result;
    }
    // The test above bounds this reservation. The size is only a hint here: the loop runs until
    // read reports the end, so a file that shrinks or grows meanwhile is still handled.
    result.text.reserve(static_cast<std::size_t>(file.size));
    char buffer[65536];
    for (;;) {
        const ssize_t got = ::read(file.fd.Get(), buffer, sizeof buffer);
        // A signal arrived before any byte was read; nothing is lost by asking again.
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got < 0) {
            result.error = LastErrorText();
            result.text.clear();
            return result;
        }
        if (got == 0) {
            break;
        }
        result.text.append(buffer, static_cast<std::size_t>(got));
        // A file that grows while it is read is held to the same bound.
        if (result.text.size() > MaxTextFileSize) {
            result.error =
                path.filename().string() + " is too large (more than " + std::to_string(MaxTextFileSize) + " bytes)";
            result.text.clear();
            return result;
        }
    }
    result.ok = true;
    return result;
}

std::vector<std::string_view> SplitLines(std::string_view text)
{
    std::vector<std::string_view> lines;
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        // Only one carriage return goes: "a\r\r\n" gives the line "a\r".
        if (!line.empty() && line.back() == '\r') {
            line.remove_suffix(1);
        }
        lines.push_back(line);
        // For "a\n\nb" the lines are "a", "" and "b"; for "a\n" nothing remains here, so the loop
        // ends after one line.
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    }
    return lines;
}

std::string UpperCase(std::string_view text)
{
    std::string upper(text);
    for (char& c : upper) {
        if (c >= 'a' && c <= 'z') {
            c = static_cast<char>(c - 'a' + 'A');
        }
    }
    return upper;
}

std::string LowerCase(std::string_view text)
{
    std::string lower(text);
    for (char& c : lower) {
        if (c >= 'A' && c <= 'Z') {
            c = static_cast<char>(c - 'A' + 'a');
        }
    }
    return lower;
}

bool FileExists(const fs::path& path)
{
    // Only an ordinary file counts, and looking never blocks on a FIFO.
    return OpenRegularFile(ResolvePathNoCase(path), O_RDONLY).fd.IsOpen();
}

std::string CrLf()
{
    return "\r\n";
}

std::string StripNul(std::string_view text)
{
    std::string result;
    // Most texts are a name padded with NULs: no NUL before the padding, so
    // the name is taken whole rather than character by character.
    const std::size_t firstNul = text.find('\0');
    // Without a NUL, firstNul is npos and the search finds nothing, so such text also takes the
    // short way. "A\0B" has a letter after its NUL and goes to the loop, giving "AB".
    if (text.find_first_not_of('\0', firstNul) == std::string_view::npos) {
        result.assign(text.substr(0, firstNul));
    } else {
        result.reserve(text.size());
        for (const char c : text) {
            if (c != '\0') {
                result += c;
            }
        }
    }
    const std::size_t last = result.find_last_not_of(' ');
    // A result that is empty or all spaces has no last character to keep and is erased from
    // position 0.
    result.erase(last == std::string::npos ? 0 : last + 1);
    return result;
}

} // namespace tervale::files
