/*
 * Keeps a copy of a level's unsaved state in the data folder's "autosave" folder and finds it
 * again at the next start. Write lays the level's heights, objects and header variables over the
 * bytes of its own files and finishes with the owner file; FindRecovery accepts a pair when that
 * owner file holds the same level path and the pair's .DAT is newer than the level's. The file
 * names come from the level's file name without its folder, so the path in the owner file is what
 * ties a pair to one level.
 */
#include "autosave/Autosave.h"

#include <ctime>
#include <system_error>
#include <vector>

#include "files/FileSystem.h"
#include "files/SafeWrite.h"
#include "files/TextFile.h"
#include "level/DatFormat.h"
#include "level/HdrFormat.h"
#include "level/LevelFiles.h"
#include "level/PairDamage.h"
#include "level/PairLock.h"

namespace tervale::autosave {
namespace fs = std::filesystem;

namespace {

// Returns an empty string on success, which Write tests for; a failure's reason gets the path in
// front.
std::string WriteWhole(const fs::path& path, const std::vector<std::uint8_t>& bytes)
{
    const std::string reason = files::WriteWholeFile(path, bytes);
    return reason.empty() ? std::string() : path.string() + ": " + reason;
}

// A level file's bytes as they are now, up to limit, and at least size of
// them (zeros where the file has none).
std::vector<std::uint8_t> CurrentBytes(const fs::path& path, std::size_t size, std::size_t limit)
{
    std::vector<std::uint8_t> bytes;
    const files::FileBytes read = files::ReadFilePrefix(path, limit, files::OpenMode::ReadOnly);
    if (read.ok) {
        bytes = read.bytes;
    }
    // This grows the buffer but never cuts it: a longer file keeps its tail, up to limit. A failed
    // read leaves bytes empty, so a level with no files yet still gets a full-size base of zeros.
    if (bytes.size() < size) {
        bytes.resize(size, 0);
    }
    return bytes;
}

// A level header is a few hundred bytes; what lies past this is not carried.
constexpr std::size_t MaxHeaderSize = 1 << 20;

// Undoes the line end that Write adds after the path. Other characters stay, since the result must
// equal the level path exactly.
std::string TrimmedLine(std::string text)
{
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) {
        text.pop_back();
    }
    return text;
}

} // namespace

AutosaveFiles FilesFor(const fs::path& dataFolder, const std::string& levelPath)
{
    const fs::path folder = dataFolder / "autosave";
    const std::string name = fs::path(levelPath).filename().string();
    // The extensions are added, not swapped in, so a dot in a name survives: "maps/isle.2" gives
    // "isle.2.DAT", "isle.2.HDR" and "isle.2.level".
    return {folder / (name + ".DAT"), folder / (name + ".HDR"), folder / (name + ".level"), (folder / name).string()};
}

std::string Write(const fs::path& dataFolder, const level::Level& level)
{
    // The header is encoded before the disk is touched, so a level variable out of range leaves
    // the previous autosave as it was.
    const level::hdr::EncodedHeader header = level::hdr::EncodeHeader(level.Header, level::PlayerCount(level.Objects));
    if (header.problem) {
        return "a level variable is not a number from 0 to 255 (" + header.problem->control + ")";
    }
    const AutosaveFiles files = FilesFor(dataFolder, level.CurrentLevelPath);
    std::error_code error;
    fs::create_directories(files.Dat.parent_path(), error);
    if (error) {
        return files.Dat.parent_path().string() + ": " + error.message();
    }
    const level::LevelFilePaths own = level::FindLevelFiles(level.CurrentLevelPath);
    std::vector<std::uint8_t> dat;
    std::vector<std::uint8_t> hdr;
    {
        // The level's own bytes are read as one pair, never half way through
        // another program's save of it.
        const level::PairLock lock(own.Dat, level::PairLock::Mode::Shared);
        if (!lock.Held()) {
            return lock.Problem();
        }
        // Size and limit are equal here, so dat has exactly FileSize bytes. The fixed-size span
        // made from it below depends on that.
        dat = CurrentBytes(own.Dat, level::dat::FileSize, level::dat::FileSize);
        hdr = CurrentBytes(own.Hdr, level::hdr::EndOffset, MaxHeaderSize);
    }
    const std::span<std::uint8_t, level::dat::FileSize> datSpan(dat.data(), level::dat::FileSize);
    level::dat::WriteHeights(level.Map, datSpan);
    level::dat::WriteObjects(level.Objects, datSpan);
    // Only the encoded bytes from PlayerCountOffset on are replaced; what the file holds before
    // and after them is carried over.
    std::copy(header.bytes.begin(), header.bytes.end(), hdr.begin() + level::hdr::PlayerCountOffset);
    const std::string owner = level.CurrentLevelPath + "\n";
    // The owner file goes last: an autosave without it is not taken for one.
    fs::remove(files.Owner, error);
    // The old owner file is already gone at this point. If the .DAT is written and the .HDR then
    // fails, the new .DAT beside an old .HDR has no owner, and FindRecovery passes over the mixed
    // pair.
    for (const auto& [path, bytes] : {std::pair{files.Dat, dat}, std::pair{files.Hdr, hdr},
                                      std::pair{files.Owner, std::vector<std::uint8_t>(owner.begin(), owner.end())}}) {
        if (std::string reason = WriteWhole(path, bytes); !reason.empty()) {
            return reason;
        }
    }
    return {};
}

void Remove(const fs::path& dataFolder, const std::string& levelPath)
{
    const AutosaveFiles files = FilesFor(dataFolder, levelPath);
    std::error_code error;
    // The owner goes first, so a removal cut short leaves files that FindRecovery does not accept.
    // A file that is not there is no error.
    for (const fs::path& path : {files.Owner, files.Dat, files.Hdr}) {
        fs::remove(path, error);
    }
}

std::optional<Recovery> FindRecovery(const fs::path& dataFolder, const std::string& levelPath)
{
    const AutosaveFiles files = FilesFor(dataFolder, levelPath);
    const files::TextFileRead owner = files::ReadTextFile(files.Owner);
    // The paths are compared as text, so the level must be named just as it was when the autosave
    // was written.
    if (!owner.ok || TrimmedLine(owner.text) != levelPath || !files::FileExists(files.Dat) ||
        !files::FileExists(files.Hdr)) {
        return std::nullopt;
    }
    std::error_code error;
    const fs::file_time_type saved = fs::last_write_time(files.Dat, error);
    if (error) {
        return std::nullopt;
    }
    const fs::path levelDat = level::FindLevelFiles(levelPath).Dat;
    const fs::file_time_type levelTime = fs::last_write_time(levelDat, error);
    // An error here means the level's .DAT has no readable time, as when it does not exist, and
    // the autosave still counts. Equal times count as saved.
    if (!error && levelTime >= saved) {
        return std::nullopt; // saved since: the autosave is old news
    }
    return Recovery{files, saved, level::PairDamage(files.Dat, files.Hdr)};
}

std::string DamagedMessage(const std::string& levelPath, const std::string& damage)
{
    return "The autosave of " + levelPath + " is damaged (" + damage + "): it was not recovered";
}

std::string RecoveryQuestion(const std::string& levelPath, fs::file_time_type time)
{
    // The file clock may count from another epoch than the system clock, so the time is converted
    // before it becomes a time_t.
    const auto systemTime = std::chrono::file_clock::to_sys(time);
    const std::time_t seconds = std::chrono::system_clock::to_time_t(systemTime);
    std::tm local{};
    localtime_r(&seconds, &local);
    // The format gives 16 characters and a terminator, so 32 bytes are enough.
    char text[32] = {};
    std::strftime(text, sizeof text, "%Y-%m-%d %H:%M", &local);
    return "Tervale did not close properly. Recover the unsaved changes to " + levelPath + " from " + text + "?";
}

} // namespace tervale::autosave
