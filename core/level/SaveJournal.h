#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <vector>

#include "level/HdrFormat.h"

namespace tervale::level {

// A temporary that a save wrote in full and flushed, waiting beside the file
// it replaces. The journal names it and records which file it is (device and
// inode) and what it holds, so a journal can never make a load rename anything
// but the file that very save made.
struct WaitingFile {
    std::string name; // the file's name in the folder of the file it replaces; empty for none
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    std::uint64_t size = 0;
    std::uint64_t hash = 0;
};

// A level is two files, and no single rename replaces both. A save therefore
// writes a small journal beside the pair before it touches either file: what
// the .HDR was and will be, and the new .DAT, already written in full to a
// temporary and flushed. The journal goes once both files are final. A load
// that finds a journal left by a killed save finishes that save when the new
// files are whole, or puts the .HDR back when they are not, so the pair is
// always all old or all new.
//
// A save writes the .HDR's eight owned bytes in place; a restore replaces the
// .HDR whole, its new bytes waiting in a temporary of their own, with the whole
// old file in the journal to roll back to.
struct SaveJournal {
    enum class HeaderWrite { OwnedBytes, Whole };
    // Journals of versions 1 and 2 fingerprint bytes with OldHashBytes, those
    // of version 3 (written now) with HashBytes.
    int version = 3;
    HeaderWrite headerWrite = HeaderWrite::OwnedBytes;
    bool hdrExisted = false;
    std::uint64_t oldHdrSize = 0;
    // OwnedBytes: bytes 88..95 as they were (fewer for a short file); Whole: the whole old file.
    std::vector<std::uint8_t> oldHdrBytes;
    std::array<std::uint8_t, hdr::OwnedSize> newHdrBytes{}; // OwnedBytes
    WaitingFile newHdr;                                     // Whole
    WaitingFile newDat;

    // The fingerprint of bytes as this journal keeps them.
    std::uint64_t Hash(std::span<const std::uint8_t> bytes) const;
};

// The journal of the pair whose .DAT is dat: ".NAME.DAT.save-journal" beside it.
std::filesystem::path JournalPath(const std::filesystem::path& dat);

// The fingerprint a journal keeps of the new files' bytes: 64 bits of XXH3,
// which reads the bytes many at a time (the level's 192 KB in tens of
// microseconds).
std::uint64_t HashBytes(std::span<const std::uint8_t> bytes);
// The fingerprint journals of the first two versions kept (FNV-1a, a byte
// at a time); they are still settled.
std::uint64_t OldHashBytes(std::span<const std::uint8_t> bytes);

// Writes the journal in one replacement, flushed; the reason on failure. A
// journal path that holds anything but an ordinary file of the editor's (a
// link above all) is refused and left alone.
std::string WriteJournal(const std::filesystem::path& dat, const SaveJournal& journal);
void RemoveJournal(const std::filesystem::path& dat);

// Looks for the journal of a killed save of the pair and settles it under the
// pair's exclusive lock (which the caller may already hold): the result names
// what was done ("completed" or "rolled back", or why a journal was left
// alone), or is empty when there was nothing to do or another process is
// saving the pair right now. Temporaries that writers no longer running left
// beside the pair are removed too.
std::string RecoverInterruptedSave(const std::filesystem::path& dat, const std::filesystem::path& hdr);

} // namespace tervale::level
