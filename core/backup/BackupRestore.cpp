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

// Bytes 88..95 of a header, as many as it has.
std::vector<std::uint8_t> OwnedBytes(const std::vector<std::uint8_t>& header)
{
    if (header.size() <= level::hdr::PlayerCountOffset) {
        return {};
    }
    const auto begin = header.begin() + level::hdr::PlayerCountOffset;
    return {begin, header.begin() + static_cast<std::ptrdiff_t>(std::min(header.size(), level::hdr::EndOffset))};
}

std::string ReplaceWhole(const fs::path& file, const std::vector<std::uint8_t>& bytes)
{
    const std::string reason = files::WriteWholeFile(file, bytes);
    return reason.empty() ? std::string() : "cannot write " + file.string() + " (" + reason + ")";
}

// Writes the backup's files over the pair; the reason on failure, with the pair as it was.
std::string WritePair(const level::LevelFilePaths& files, const FileCopy& dat, const FileCopy& hdr)
{
    for (const auto& [file, copy] : {std::pair{&files.Dat, &dat}, std::pair{&files.Hdr, &hdr}}) {
        if (std::string refusal = files::WriteRefusal(*file); copy->exists && !refusal.empty()) {
            return "cannot write " + file->string() + " (" + refusal + ")";
        }
    }
    if (!dat.exists || !hdr.exists) {
        // One file alone is replaced in one rename.
        return dat.exists ? ReplaceWhole(files.Dat, dat.bytes) : ReplaceWhole(files.Hdr, hdr.bytes);
    }
    FileCopy oldHdr;
    if (std::string reason = ReadWhole(files.Hdr, oldHdr); !reason.empty()) {
        return reason;
    }
    files::AtomicFile newDat(files.Dat);
    if (std::string reason = newDat.Prepare(dat.bytes); !reason.empty()) {
        return "cannot write " + files.Dat.string() + " (" + reason + ")";
    }
    files::AtomicFile newHdr(files.Hdr);
    if (std::string reason = newHdr.Prepare(hdr.bytes); !reason.empty()) {
        return "cannot write " + files.Hdr.string() + " (" + reason + ")";
    }
    // The journal of a save, which a load settles after a kill: with the new
    // .DAT whole it finishes the restore (writing the header's own bytes into
    // whichever .HDR stands), else it puts the old header's bytes back. A
    // header too short to hold those bytes is no header a save could finish,
    // so it goes without a journal.
    const bool journaled = hdr.bytes.size() >= level::hdr::EndOffset;
    if (journaled) {
        level::SaveJournal journal;
        std::copy_n(hdr.bytes.begin() + level::hdr::PlayerCountOffset, level::hdr::OwnedSize,
                    journal.newHdrBytes.begin());
        journal.hdrExisted = oldHdr.exists;
        journal.oldHdrSize = oldHdr.size;
        journal.oldHdrBytes = OwnedBytes(oldHdr.bytes);
        journal.datTemporary = newDat.Temporary();
        journal.datSize = dat.bytes.size();
        journal.datHash = level::HashBytes(dat.bytes);
        if (std::string reason = level::WriteJournal(files.Dat, journal); !reason.empty()) {
            return "cannot write the save journal beside " + files.Dat.string() + " (" + reason + ")";
        }
    }
    const auto endJournal = [&] {
        if (journaled) {
            level::RemoveJournal(files.Dat);
        }
    };
    if (std::string reason = newHdr.Commit(); !reason.empty()) {
        endJournal();
        return "cannot replace " + files.Hdr.string() + " (" + reason + ")";
    }
    if (std::string reason = newDat.Commit(); !reason.empty()) {
        std::error_code error;
        if (oldHdr.exists) {
            ReplaceWhole(files.Hdr, oldHdr.bytes);
        } else {
            fs::remove(files.Hdr, error);
        }
        endJournal();
        return "cannot replace " + files.Dat.string() + " (" + reason + ")";
    }
    endJournal();
    return {};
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
        const level::PairLock lock(files.Dat, level::PairLock::Wait::Yes);
        if (std::string outcome = level::RecoverInterruptedSave(files.Dat, files.Hdr, level::LockState::HeldByCaller);
            !outcome.empty()) {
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
