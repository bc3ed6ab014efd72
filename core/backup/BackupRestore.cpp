#include "backup/BackupRestore.h"

#include <algorithm>
#include <system_error>
#include <vector>

#include "backup/BackupSave.h"
#include "backup/LevelBackups.h"
#include "files/FileKind.h"
#include "files/FileSystem.h"
#include "files/SafeWrite.h"
#include "level/HdrFormat.h"
#include "level/PairLock.h"
#include "level/PairWrite.h"
#include "level/SaveJournal.h"

namespace tervale::backup {
namespace fs = std::filesystem;

namespace {

const std::string AppTitle = "Tervale";
// A level file is a few hundred kilobytes; one far larger is no level.
constexpr std::size_t MaxFileSize = 16 * 1024 * 1024;

struct FileCopy {
    bool exists = false;
    std::vector<std::uint8_t> bytes;
    std::uint64_t size = 0;
};

std::string ReadWhole(const fs::path& file, FileCopy& copy)
{
    std::error_code error;
    copy.exists = !file.empty() && fs::exists(file, error);
    if (!copy.exists) {
        return {};
    }
    files::FileBytes read = files::ReadFilePrefix(file, MaxFileSize, files::OpenMode::ReadOnly);
    if (!read.ok) {
        return "cannot read " + file.string() + " (" + read.error + ")";
    }
    if (read.fileSize > MaxFileSize) {
        return "cannot read " + file.string() + " (it is " + std::to_string(read.fileSize) +
               " bytes, more than a level file holds)";
    }
    copy.bytes = std::move(read.bytes);
    copy.size = read.fileSize;
    return {};
}

// Writes the backup's files over the pair as one change; the reason on
// failure, with the pair as it was. A file the backup lacks is left as it is.
std::string WritePair(const level::LevelFilePaths& files, FileCopy& dat, FileCopy& hdr)
{
    level::PairChange change;
    if (dat.exists) {
        change.dat = std::move(dat.bytes);
    }
    if (hdr.exists) {
        change.hdrWhole = std::move(hdr.bytes);
    }
    return level::WritePair(files, change);
}

level::FileResult Failure(const std::string& error, shell::Host& host)
{
    host.ShowMessage("The backup was not restored: " + error + ". The level files were left as they were.", AppTitle,
                     shell::MessageButtons::Ok);
    return level::FileResult{false, error, {}};
}

} // namespace

level::FileResult RestoreBackup(const std::string& levelPath, const std::string& time, const fs::path& dataFolder,
                                shell::Host& host, std::chrono::system_clock::time_point when)
{
    const std::vector<BackupEntry> backups = ListBackups(dataFolder, levelPath);
    const BackupEntry* backup = FindBackup(backups, time);
    if (backup == nullptr) {
        return Failure("there is no backup " + time + " of " + levelPath + " in " +
                           BackupFolder(dataFolder, levelPath).string(),
                       host);
    }
    // A damaged backup would bring the level back as water or with its masks
    // cleared: it is not restored, and nothing is backed up or written.
    if (!backup->damage.empty()) {
        const std::string damaged = "The backup " + time + " of " + levelPath + " is damaged (" + backup->damage + ")";
        host.ShowMessage(damaged, AppTitle, shell::MessageButtons::Ok);
        return level::FileResult{false, damaged, {}};
    }
    // The backup is read before the pair it replaces is backed up, since
    // that backup may make the limit remove this one.
    FileCopy dat;
    FileCopy hdr;
    for (const auto& [file, copy] : {std::pair{&backup->dat, &dat}, std::pair{&backup->hdr, &hdr}}) {
        if (std::string reason = ReadWhole(*file, *copy); !reason.empty()) {
            return Failure(reason, host);
        }
    }
    const std::string restoredName = backup->time;
    BackupDecision decision = BackupBeforeSave(levelPath, dataFolder, host, when);
    if (!decision.goOn) {
        return level::FileResult{false, "the backup of " + levelPath + " could not be made (" + decision.error + ")",
                                 decision.notices};
    }

    const level::LevelFilePaths files = level::FindLevelFiles(levelPath);
    std::vector<std::string> notices = std::move(decision.notices);
    {
        const level::PairLock lock(files.Dat, level::PairLock::Mode::Exclusive);
        if (!lock.Held()) {
            level::FileResult failed = Failure(lock.Problem(), host);
            failed.notices = std::move(notices);
            return failed;
        }
        if (std::string outcome = level::RecoverInterruptedSave(files.Dat, files.Hdr); !outcome.empty()) {
            notices.push_back(std::move(outcome));
        }
        if (std::string reason = WritePair(files, dat, hdr); !reason.empty()) {
            level::FileResult failed = Failure(reason, host);
            failed.notices = std::move(notices);
            return failed;
        }
    }
    if (!decision.made.empty()) {
        notices.push_back("the replaced pair was backed up as " + decision.made);
    }
    host.SetStatusText("Restored " + levelPath + " from the backup " + restoredName);
    return level::FileResult{true, {}, std::move(notices)};
}

} // namespace tervale::backup
