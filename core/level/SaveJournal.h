#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <vector>

#include "level/HdrFormat.h"

namespace tervale::level {

// A level is two files, and no single rename replaces both. A save therefore
// writes a small journal beside the pair before it touches either file: what
// the .HDR's eight owned bytes were and will be, and the name of the new .DAT,
// already written in full to a temporary and flushed. The journal goes once
// both files are final. A load that finds a journal left by a killed save
// finishes that save when the new .DAT is whole, or puts the .HDR back when it
// is not, so the pair is always all old or all new.
struct SaveJournal {
    bool hdrExisted = false;
    std::uint64_t oldHdrSize = 0;
    std::vector<std::uint8_t> oldHdrBytes; // bytes 88..95 as they were (fewer for a short file)
    std::array<std::uint8_t, hdr::OwnedSize> newHdrBytes{};
    std::filesystem::path datTemporary; // the flushed new .DAT, beside the file it replaces
    std::uint64_t datSize = 0;
    std::uint64_t datHash = 0;
};

// The journal of the pair whose .DAT is dat: ".NAME.DAT.save-journal" beside it.
std::filesystem::path JournalPath(const std::filesystem::path& dat);

// The fingerprint the journal keeps of the new .DAT's bytes.
std::uint64_t HashBytes(std::span<const std::uint8_t> bytes);

// Writes the journal in one replacement, flushed; the reason on failure.
std::string WriteJournal(const std::filesystem::path& dat, const SaveJournal& journal);
void RemoveJournal(const std::filesystem::path& dat);

// Holds a lock on the folder of a pair for a save or a recovery, so that a
// second process never finishes a save that is still running.
class PairLock {
public:
    enum class Wait { Yes, No };
    PairLock(const std::filesystem::path& dat, Wait wait);
    ~PairLock();
    PairLock(const PairLock&) = delete;
    PairLock& operator=(const PairLock&) = delete;
    bool Held() const { return m_held; }

private:
    int m_fd = -1;
    bool m_held = false;
};

// Looks for the journal of a killed save of the pair and settles it: the
// result names what was done ("completed" or "rolled back"), or is empty when
// there was nothing to do. A caller that holds the pair's lock says so.
enum class LockState { Free, HeldByCaller };
std::string RecoverInterruptedSave(const std::filesystem::path& dat, const std::filesystem::path& hdr,
                                   LockState lockState = LockState::Free);

} // namespace tervale::level
