#include "files/FileSystem.h"

#include "files/FileKind.h"
#include "files/TextFile.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <system_error>

#include <fcntl.h>
#include <unistd.h>

namespace tervale::files {
namespace fs = std::filesystem;

namespace {

// The entry of folder whose name equals name without regard to case; empty
// when nothing matches. An exact match wins; among several others the first in
// sorted order, so the choice is the same on every run.
fs::path MatchEntry(const fs::path& folder, const fs::path& name)
{
    std::error_code error;
    const fs::path exact = folder / name;
    if (fs::exists(fs::symlink_status(exact, error))) {
        return exact;
    }
    const std::string wanted = LowerCase(name.string());
    std::vector<fs::path> matches;
    for (fs::directory_iterator it(folder.empty() ? fs::path(".") : folder, error), end; !error && it != end;
         it.increment(error)) {
        if (LowerCase(it->path().filename().string()) == wanted) {
            matches.push_back(it->path().filename());
        }
    }
    if (matches.empty()) {
        return {};
    }
    std::sort(matches.begin(), matches.end());
    return folder / matches.front();
}

} // namespace

fs::path ResolvePathNoCase(const fs::path& path)
{
    // Where the path exists as written, every part matches itself exactly,
    // which wins over any other match: one look instead of one per part.
    std::error_code error;
    if (fs::exists(fs::symlink_status(path, error))) {
        return path;
    }
    fs::path resolved;
    bool matching = true;
    for (const fs::path& part : path) {
        const bool special =
            part == path.root_name() || part == path.root_directory() || part == "." || part == ".." || part.empty();
        if (!matching || special) {
            resolved /= part;
            continue;
        }
        const fs::path match = MatchEntry(resolved, part);
        if (match.empty()) {
            matching = false;
            resolved /= part;
        } else {
            resolved = match;
        }
    }
    return resolved;
}

std::string LastErrorText()
{
    return std::strerror(errno);
}

FileBytes ReadFilePrefix(const fs::path& path, std::size_t maxBytes, OpenMode mode)
{
    FileBytes result;
    const int flags = mode == OpenMode::ReadWriteOrEmpty ? O_RDWR : O_RDONLY;
    OpenedFile file = OpenRegularFile(path, flags);
    if (!file.fd.IsOpen()) {
        std::error_code error;
        if (mode != OpenMode::ReadOnly && file.missing &&
            fs::is_directory(path.has_parent_path() ? path.parent_path() : fs::path("."), error)) {
            result.ok = true;
            result.missing = true;
            return result;
        }
        result.error = file.error;
        return result;
    }
    result.fileSize = file.size;
    // Never more than asked for, whatever the file's length.
    result.bytes.resize(static_cast<std::size_t>(std::min<std::uint64_t>(maxBytes, file.size)));
    std::size_t total = 0;
    while (total < result.bytes.size()) {
        const ssize_t got = ::read(file.fd.Get(), result.bytes.data() + total, result.bytes.size() - total);
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got < 0) {
            result.error = LastErrorText();
            result.bytes.clear();
            return result;
        }
        if (got == 0) {
            break;
        }
        total += static_cast<std::size_t>(got);
    }
    result.bytes.resize(total);
    result.ok = true;
    return result;
}

} // namespace tervale::files
