#include "update/VersionListFile.h"

#include <filesystem>

#include "files/FileKind.h"
#include "files/TextFile.h"

namespace tervale::update {
namespace {

static_assert(MaxVersionListBytes == files::MaxTextFileSize, "the version list is bounded like every text file");

std::string TooLarge(const std::filesystem::path& path)
{
    return path.string() + " is too large for a version list (more than " +
           std::to_string(MaxVersionListBytes / (1024 * 1024)) + " MiB)";
}

} // namespace

// The shared reader opens without blocking, refuses anything but an ordinary
// file and holds the read to the bound; the messages here name the whole path.
VersionListRead ReadVersionList(const std::filesystem::path& path)
{
    VersionListRead result;
    files::TextFileRead read = files::ReadTextFile(path);
    if (read.ok) {
        result.text = std::move(read.text);
        result.ok = true;
        return result;
    }
    result.missing = read.missing;
    if (const std::string kind = files::NonRegularKind(path); !kind.empty()) {
        result.error = path.string() + " is " + kind + ", not a file";
    } else if (read.error.find("too large") != std::string::npos) {
        result.error = TooLarge(path);
    } else {
        result.error = path.string() + ": " + read.error;
    }
    return result;
}

} // namespace tervale::update
