/*
 * Turns one change to a level pair into either a single whole-file replacement or a journaled
 * write of both files. In the journaled path data moves in a fixed order: the old header goes into
 * the journal, the new contents into temporaries, the journal to disk, then the header and last
 * the .DAT into place. The .DAT comes last because the journal keeps no copy of the old one, so
 * only the header can be rolled back.
 */
#include "level/PairWrite.h"

#include <system_error>

#include "files/FileKind.h"
#include "files/FileSystem.h"
#include "files/SafeWrite.h"
#include "level/SaveJournal.h"

namespace tervale::level {
namespace fs = std::filesystem;

namespace {

// A header of a backup or a level is a few hundred bytes; one far larger is no header.
constexpr std::size_t MaxHeaderSize = 16 * 1024 * 1024;

std::string CannotWrite(const fs::path& file, const std::string& reason)
{
    return "cannot write " + file.string() + " (" + reason + ")";
}

// Call this only after Prepare succeeded with the same bytes: recovery compares device, inode,
// size and hash with the file it finds, and drops the temporary if one differs.
WaitingFile Waiting(const files::AtomicFile& file, std::span<const std::uint8_t> bytes)
{
    return WaitingFile{file.Temporary().filename().string(), file.TemporaryDevice(), file.TemporaryInode(),
                       bytes.size(), HashBytes(bytes)};
}

// What the journal keeps of the .HDR before the change: its owned bytes for
// a write in place, the whole file for a replacement.
std::string RecordOldHeader(const fs::path& hdr, bool whole, SaveJournal& journal)
{
    std::error_code error;
    if (!fs::exists(hdr, error)) {
        return {};
    }
    // The extra byte lets a whole read go past the limit instead of stopping exactly at it.
    const files::FileBytes old =
        files::ReadFilePrefix(hdr, whole ? MaxHeaderSize + 1 : hdr::EndOffset, files::OpenMode::ReadOnly);
    if (!old.ok) {
        return "cannot read " + hdr.string() + " (" + old.error + ")";
    }
    if (whole && old.fileSize > MaxHeaderSize) {
        return "cannot read " + hdr.string() + " (it is " + std::to_string(old.fileSize) +
               " bytes, more than a level file holds)";
    }
    journal.hdrExisted = true;
    // This is the size of the whole file even when only a prefix was read; recovery cuts a header
    // that the save made longer back to it.
    journal.oldHdrSize = old.fileSize;
    if (whole) {
        journal.oldHdrBytes = old.bytes;
    } else if (old.bytes.size() > hdr::PlayerCountOffset) {
        // A short header keeps what it has: one of 90 bytes gives bytes 88 and 89, one of 88 or
        // fewer gives none.
        journal.oldHdrBytes.assign(old.bytes.begin() + hdr::PlayerCountOffset, old.bytes.end());
    }
    return {};
}

// Puts a .HDR replaced whole back as it was.
void PutHeaderBack(const fs::path& hdr, const SaveJournal& journal)
{
    std::error_code error;
    if (journal.hdrExisted) {
        files::WriteWholeFile(hdr, journal.oldHdrBytes);
    } else {
        fs::remove(hdr, error);
    }
}

} // namespace

std::string WritePair(const LevelFilePaths& files, const PairChange& change)
{
    // The whole header wins if both header forms are set.
    const bool whole = change.hdrWhole.has_value();
    if (!change.dat || (!whole && !change.hdrOwnedBytes)) {
        // One file alone is replaced in one rename.
        const fs::path& file = change.dat ? files.Dat : files.Hdr;
        const std::vector<std::uint8_t>* bytes = change.dat        ? &*change.dat
                                                 : change.hdrWhole ? &*change.hdrWhole
                                                                   : nullptr;
        if (bytes == nullptr) {
            return {};
        }
        const std::string reason = files::WriteWholeFile(file, *bytes);
        return reason.empty() ? std::string() : CannotWrite(file, reason);
    }
    // Both files are checked before either is touched.
    for (const fs::path& file : {files.Dat, files.Hdr}) {
        if (std::string refusal = files::WriteRefusal(file); !refusal.empty()) {
            return CannotWrite(file, refusal);
        }
    }
    SaveJournal journal;
    journal.headerWrite = whole ? SaveJournal::HeaderWrite::Whole : SaveJournal::HeaderWrite::OwnedBytes;
    if (std::string reason = RecordOldHeader(files.Hdr, whole, journal); !reason.empty()) {
        return reason;
    }
    files::AtomicFile newDat(files.Dat);
    if (std::string reason = newDat.Prepare(*change.dat); !reason.empty()) {
        return CannotWrite(files.Dat, reason);
    }
    journal.newDat = Waiting(newDat, *change.dat);
    files::AtomicFile newHdr(files.Hdr);
    if (whole) {
        if (std::string reason = newHdr.Prepare(*change.hdrWhole); !reason.empty()) {
            return CannotWrite(files.Hdr, reason);
        }
        journal.newHdr = Waiting(newHdr, *change.hdrWhole);
    } else {
        journal.newHdrBytes = *change.hdrOwnedBytes;
    }
    // The journal has to follow both Prepare calls, whose temporaries it describes, and precede
    // the first change to the pair. A kill before this point leaves the old pair untouched.
    if (std::string reason = WriteJournal(files.Dat, journal); !reason.empty()) {
        return "cannot write the save journal beside " + files.Dat.string() + " (" + reason + ")";
    }

    // Declared out here so that Undo can still reach the old bytes if the .DAT fails later.
    files::InPlaceWrite hdrWrite;
    const std::string hdrReason =
        whole ? newHdr.Commit() : hdrWrite.Apply(files.Hdr, hdr::PlayerCountOffset, journal.newHdrBytes);
    if (!hdrReason.empty()) {
        // A journal left behind could make the next load complete a save already reported as
        // failed.
        RemoveJournal(files.Dat);
        return CannotWrite(files.Hdr, hdrReason);
    }
    if (std::string reason = newDat.Commit(); !reason.empty()) {
        if (whole) {
            PutHeaderBack(files.Hdr, journal);
        } else {
            hdrWrite.Undo();
        }
        RemoveJournal(files.Dat);
        return "cannot replace " + files.Dat.string() + " (" + reason + ")";
    }
    // A kill just before this is harmless: recovery finds the .DAT in place and applies the same
    // header again.
    RemoveJournal(files.Dat);
    return {};
}

} // namespace tervale::level
