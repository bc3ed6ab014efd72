/*
 * Explains in words why a level pair's files have the wrong kind or size. PairDamage runs
 * FileDamage on the .DAT and, only if that finds nothing, on the .HDR, so one problem is told at a
 * time.
 */
#include "level/PairDamage.h"

#include <cstdint>
#include <limits>
#include <system_error>

#include "files/FileKind.h"
#include "level/DatFormat.h"
#include "level/HdrFormat.h"

namespace tervale::level {
namespace fs = std::filesystem;

namespace {

std::string Bytes(std::uintmax_t count)
{
    return std::to_string(count) + (count == 1 ? " byte" : " bytes");
}

// Why one file is not of a size that a whole pair's file has, or empty.
std::string FileDamage(const fs::path& file, std::uintmax_t least, std::uintmax_t most, const std::string& holds)
{
    std::error_code error;
    if (file.empty() || !fs::exists(file, error)) {
        return {};
    }
    const std::string name = file.filename().string();
    // Tested before the size, so a folder at the path is reported for what it is rather than
    // measured.
    if (const std::string kind = files::NonRegularKind(file); !kind.empty()) {
        return name + " is " + kind + ", not a file";
    }
    const std::uintmax_t size = fs::file_size(file, error);
    if (error) {
        return "the size of " + name + " cannot be read (" + error.message() + ")";
    }
    if (size < least || size > most) {
        return name + " is " + Bytes(size) + "; " + holds;
    }
    return {};
}

} // namespace

std::string PairDamage(const fs::path& dat, const fs::path& hdr)
{
    if (std::string reason = FileDamage(dat, dat::FileSize, dat::FileSize, "a level holds " + Bytes(dat::FileSize));
        !reason.empty()) {
        return reason;
    }
    // The largest value as upper limit leaves the header's length open, while the .DAT has equal
    // limits and must match exactly.
    return FileDamage(hdr, hdr::EndOffset, std::numeric_limits<std::uintmax_t>::max(),
                      "a level's header holds at least " + Bytes(hdr::EndOffset));
}

} // namespace tervale::level
