/*
 * Keeps timed copies of a level's files in a folder per level name under "backups" and removes the
 * oldest beyond a limit. The file names are the only index: ListBackups parses them and rebuilds
 * the list, oldest first, from the folder at each call. BackUpLevel reads the pair into memory
 * under the level's lock and lets that go; then it takes the folder's lock, compares the pair with
 * the newest backup, picks a name, writes and prunes. The choice of name and the pruning both rest
 * on the order that ParseName gives.
 */
#include "backup/LevelBackups.h"

#include <algorithm>
#include <charconv>
#include <ctime>
#include <map>
#include <optional>
#include <system_error>

#include "files/FileSystem.h"
#include "files/SafeWrite.h"
#include "files/TextFile.h"
#include "level/LevelFiles.h"
#include "level/PairDamage.h"
#include "level/PairLock.h"
#include "level/SaveJournal.h"
#include "settings/SettingsReader.h"

namespace tervale::backup {
namespace fs = std::filesystem;

namespace {

// A level file is a few hundred kilobytes; one far larger is no level to copy.
constexpr std::size_t MaxCopySize = 16 * 1024 * 1024;

bool AllDigits(std::string_view text)
{
    // The empty test is needed because all_of is true for no characters; it also lets ParseName
    // call suffix.front() after this check.
    return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// The order of a backup's name: its time, then its number within the second
// (1 for the first, which has none). Nothing for a name that is not a backup's.
struct NameOrder {
    std::string stamp;
    unsigned number = 1;
    bool operator<(const NameOrder& other) const
    {
        // Stamps have a fixed width with leading zeros, so comparing them as text is comparing
        // times. The numbers compare as numbers, so "-10" comes after "-9", which text order would
        // reverse.
        return stamp != other.stamp ? stamp < other.stamp : number < other.number;
    }
};

std::optional<NameOrder> ParseName(const std::string& name)
{
    constexpr std::size_t StampSize = 15; // YYYYMMDD-HHMMSS
    // The length is tested first so that name[8] and the two substr calls stay in range. Only the
    // shape is checked, digits at 0 to 7 and 9 to 14 around a dash, not whether it is a real date.
    if (name.size() < StampSize || name[8] != '-' || !AllDigits(std::string_view(name).substr(0, 8)) ||
        !AllDigits(std::string_view(name).substr(9, 6))) {
        return std::nullopt;
    }
    NameOrder order{name.substr(0, StampSize)};
    if (name.size() == StampSize) {
        return order;
    }
    // The name has at least 16 characters here, so this substr cannot throw; for a name that ends
    // right after the stamp's next character the suffix is empty and refused below.
    const std::string_view suffix = std::string_view(name).substr(StampSize + 1);
    // Leading zeros are refused so that one order has one spelling: "-2" and "-02" would otherwise
    // share a key in ListBackups.
    if (name[StampSize] != '-' || !AllDigits(suffix) || suffix.front() == '0') {
        return std::nullopt;
    }
    const auto [end, error] = std::from_chars(suffix.data(), suffix.data() + suffix.size(), order.number);
    // A number too large for unsigned comes back as an error. "-1" is refused because the first
    // backup of a second has no suffix.
    if (error != std::errc() || order.number < 2) {
        return std::nullopt;
    }
    return order;
}

std::string LocalStamp(std::chrono::system_clock::time_point when)
{
    const std::time_t seconds = std::chrono::system_clock::to_time_t(when);
    std::tm local{};
    ::localtime_r(&seconds, &local);
    char text[32];
    // This must give the 15 characters that ParseName expects, or new backups would not be listed.
    std::strftime(text, sizeof text, "%Y%m%d-%H%M%S", &local);
    return text;
}

struct Copy {
    // Tells a missing file from an empty one, since bytes is empty for both.
    bool exists = false;
    std::vector<std::uint8_t> bytes;
};

// Returns the reason on failure and an empty string otherwise. A missing file is not a failure:
// copy.exists is then false.
std::string ReadWhole(const fs::path& file, Copy& copy)
{
    std::error_code error;
    copy.exists = fs::exists(file, error);
    if (!copy.exists) {
        return {};
    }
    files::FileBytes read = files::ReadFilePrefix(file, MaxCopySize, files::OpenMode::ReadOnly);
    if (!read.ok) {
        return "cannot read " + file.string() + " (" + read.error + ")";
    }
    // The read stops at MaxCopySize, so a longer file would give a cut-off copy; it is refused
    // instead.
    if (read.fileSize > MaxCopySize) {
        return "cannot copy " + file.string() + " (it is " + std::to_string(read.fileSize) +
               " bytes, more than a level file holds)";
    }
    copy.bytes = std::move(read.bytes);
    return {};
}

std::string WriteWhole(const fs::path& file, const std::vector<std::uint8_t>& bytes)
{
    const std::string reason = files::WriteWholeFile(file, bytes);
    return reason.empty() ? std::string() : "cannot write " + file.string() + " (" + reason + ")";
}

bool SameBytes(const fs::path& file, const Copy& copy)
{
    // An empty path means the backup lacks this file. That matches only a pair that lacks it too.
    if (file.empty() || !copy.exists) {
        return file.empty() && !copy.exists;
    }
    Copy held;
    // A backup that cannot be read counts as different, so the pair is copied again and not taken
    // for backed up.
    return ReadWhole(file, held).empty() && held.exists && held.bytes == copy.bytes;
}

// Whether a backup holds exactly these files.
bool Holds(const BackupEntry& entry, const Copy& dat, const Copy& hdr)
{
    return SameBytes(entry.dat, dat) && SameBytes(entry.hdr, hdr);
}

void RemoveBackup(const BackupEntry& entry)
{
    std::error_code error;
    for (const fs::path& file : {entry.dat, entry.hdr}) {
        if (!file.empty()) {
            fs::remove(file, error);
        }
    }
}

} // namespace

int BackupLimit(const fs::path& dataFolder)
{
    const std::string text = settings::ReadSetting(dataFolder / "tervale.cfg", "OPTIONS", "BACKUPS", "");
    int limit = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), limit);
    // The whole text must be a number from 0 up. "12" gives 12 and "0" turns backups off in
    // BackUpLevel, while an empty value, "5x" or "-1" gives DefaultLimit.
    if (text.empty() || error != std::errc() || end != text.data() + text.size() || limit < 0) {
        return DefaultLimit;
    }
    return limit;
}

fs::path BackupFolder(const fs::path& dataFolder, const std::string& levelPath)
{
    const std::string name = level::FindLevelFiles(levelPath).Dat.stem().string();
    return files::ResolvePathNoCase(dataFolder / "backups" / name);
}

std::string BackupEntry::LevelPath() const
{
    // Either file will do, as both lie in the same folder. The result has no extension, so it can
    // be used as a level path.
    return ((dat.empty() ? hdr : dat).parent_path() / time).string();
}

std::vector<BackupEntry> ListBackups(const fs::path& dataFolder, const std::string& levelPath)
{
    // The key joins the two files of one backup in whatever order the folder lists them, and the
    // map's order puts the oldest first.
    std::map<NameOrder, BackupEntry> found;
    std::error_code error;
    // A folder that does not exist sets error at once, which gives an empty list. An error on the
    // way ends the loop with what was found so far.
    for (fs::directory_iterator it(BackupFolder(dataFolder, levelPath), error), end; !error && it != end;
         it.increment(error)) {
        const fs::path& file = it->path();
        const std::string extension = files::UpperCase(file.extension().string());
        const std::string name = file.stem().string();
        const std::optional<NameOrder> order = ParseName(name);
        std::error_code statError;
        if (!order || (extension != ".DAT" && extension != ".HDR") || !it->is_regular_file(statError)) {
            continue;
        }
        BackupEntry& entry = found[*order];
        entry.time = name;
        const std::uintmax_t size = it->file_size(statError);
        if (extension == ".DAT") {
            entry.dat = file;
            // On failure file_size returns the largest value of its type, so 0 is stored instead.
            entry.datSize = statError ? 0 : size;
        } else {
            entry.hdr = file;
            entry.hdrSize = statError ? 0 : size;
        }
    }
    std::vector<BackupEntry> backups;
    for (auto& [order, entry] : found) {
        // Judged after the whole folder has been read, because it needs the paths of both files.
        entry.damage = level::PairDamage(entry.dat, entry.hdr);
        backups.push_back(std::move(entry));
    }
    return backups;
}

bool IsBackupName(const std::string& name)
{
    return ParseName(name).has_value();
}

// The pointer leads into the caller's vector, so it is good only while that vector lives
// unchanged. An unknown name gives null.
const BackupEntry* FindBackup(const std::vector<BackupEntry>& backups, const std::string& time)
{
    const auto found =
        std::find_if(backups.begin(), backups.end(), [&time](const BackupEntry& entry) { return entry.time == time; });
    return found == backups.end() ? nullptr : &*found;
}

std::string BackupName(const fs::path& folder, std::chrono::system_clock::time_point when)
{
    // The new name must sort after every backup of the same second, also
    // after the limit removed the first of them, or it would count as the
    // oldest.
    const std::string stamp = LocalStamp(when);
    // 0 means that no file in the folder has this stamp, since ParseName gives 1 or more.
    unsigned highest = 0;
    std::error_code error;
    for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
        const std::optional<NameOrder> order = ParseName(it->path().stem().string());
        if (order && order->stamp == stamp) {
            highest = std::max(highest, order->number);
        }
    }
    // With "-2" and "-3" left of this second the new name ends in "-4", although the plain stamp
    // is free again.
    return highest == 0 ? stamp : stamp + "-" + std::to_string(highest + 1);
}

BackupResult BackUpLevel(const std::string& levelPath, const fs::path& dataFolder, int limit,
                         std::chrono::system_clock::time_point when)
{
    BackupResult result;
    // A level opened from the backups folder gets no backup of its own. Both cases count as ok
    // with made empty, so the save goes on.
    if (limit <= 0 || IsBackup(levelPath, dataFolder)) {
        result.ok = true;
        return result;
    }
    const level::LevelFilePaths files = level::FindLevelFiles(levelPath);
    Copy dat;
    Copy hdr;
    {
        // The pair is read as a whole: never while another save is writing
        // it, and never half of a killed save.
        const level::PairLock lock(files.Dat, level::PairLock::Mode::Exclusive);
        if (!lock.Held()) {
            result.error = lock.Problem();
            return result;
        }
        // This has to come before the reads, or half of a killed save could be copied as the
        // backup.
        if (std::string outcome = level::RecoverInterruptedSave(files.Dat, files.Hdr); !outcome.empty()) {
            result.notices.push_back(std::move(outcome));
        }
        // Both files are held in memory when the block ends, so the level's lock is not kept while
        // the backup is written.
        for (auto [file, copy] : {std::pair{&files.Dat, &dat}, std::pair{&files.Hdr, &hdr}}) {
            if (std::string reason = ReadWhole(*file, *copy); !reason.empty()) {
                result.error = std::move(reason);
                return result;
            }
        }
    }
    // There is nothing to save from being replaced, as on the first save of a new level.
    if (!dat.exists && !hdr.exists) {
        result.ok = true;
        return result;
    }

    const fs::path folder = BackupFolder(dataFolder, levelPath);
    std::error_code error;
    std::error_code createError;
    fs::create_directories(folder, createError);
    // What counts is whether the folder is there now; createError only supplies words for the
    // message.
    if (!fs::is_directory(folder, error)) {
        // Name what stands in the way when it is a file where a folder should be.
        fs::path blocking = folder;
        // Climbs to the nearest path that exists. If "data/backups" is a file, "data/backups/ISLE"
        // does not exist but its parent does, and the message names that parent. The
        // has_relative_path test stops the climb at the root.
        while (blocking.has_relative_path() && !fs::exists(blocking, error)) {
            blocking = blocking.parent_path();
        }
        const bool isFile = fs::exists(blocking, error) && !fs::is_directory(blocking, error);
        result.error = "cannot make the folder " + folder.string() + " (" +
                       (isFile ? blocking.string() + " is a file, not a folder" : createError.message()) + ")";
        return result;
    }
    // Two saves in the same second, even from two processes, each get a name of their own.
    const level::PairLock folderLock(folder / "backup", level::PairLock::Mode::Exclusive);
    // A pair saved again unchanged is already backed up; a second copy would
    // only push an older backup out.
    if (const std::vector<BackupEntry> existing = ListBackups(dataFolder, levelPath);
        !existing.empty() && Holds(existing.back(), dat, hdr)) {
        // made stays empty, which tells the caller that no new backup was written.
        result.ok = true;
        return result;
    }
    // The name is chosen after the folder's lock is taken, so that another process does not pick
    // the same one in between.
    const std::string name = BackupName(folder, when);
    const fs::path datCopy = folder / (name + ".DAT");
    const fs::path hdrCopy = folder / (name + ".HDR");
    if (dat.exists) {
        if (std::string reason = WriteWhole(datCopy, dat.bytes); !reason.empty()) {
            result.error = std::move(reason);
            return result;
        }
    }
    if (hdr.exists) {
        if (std::string reason = WriteWhole(hdrCopy, hdr.bytes); !reason.empty()) {
            fs::remove(datCopy, error); // no backup is better than half of one
            result.error = std::move(reason);
            return result;
        }
    }
    // Set before the pruning, since the copy is complete and trouble with removing old ones does
    // not undo it.
    result.ok = true;
    result.made = name;

    // The oldest go; the one just made stays even when a clock set back
    // gave it a name older than the others.
    const std::vector<BackupEntry> backups = ListBackups(dataFolder, levelPath);
    // The sizes are unsigned, so a plain subtraction would wrap when there are fewer backups than
    // the limit. With a limit of 5, 7 backups give 2 and 3 give 0.
    std::size_t excess =
        backups.size() > static_cast<std::size_t>(limit) ? backups.size() - static_cast<std::size_t>(limit) : 0;
    for (std::size_t i = 0; excess > 0 && i < backups.size(); ++i) {
        // Skipping the new one does not use up excess: with a limit of 1 and a new backup that
        // sorts before an old one, the loop passes the new one and removes the old.
        if (backups[i].time != name) {
            RemoveBackup(backups[i]);
            result.removed.push_back(backups[i].time);
            --excess;
        }
    }
    return result;
}

bool IsBackup(const std::string& levelPath, const fs::path& dataFolder)
{
    std::error_code error;
    // Made absolute first, so that a bare file name still has a folder above it to compare.
    const fs::path levelFolder = fs::absolute(fs::path(levelPath), error).parent_path();
    // A backup lies two levels down, as in "backups/ISLE/STAMP", so the folder above the level's
    // folder is compared. equivalent asks the file system and not the spelling, and gives false on
    // an error, such as when there is no backups folder yet.
    return fs::equivalent(levelFolder.parent_path(), files::ResolvePathNoCase(dataFolder / "backups"), error);
}

} // namespace tervale::backup
