#pragma once

#include <chrono>
#include <filesystem>
#include <string>

namespace tervale::level {

// One lock per level pair, shared by every process that reads or writes it:
// flock(2) on ".NAME.DAT.lock" beside the pair. A save, a restore and the
// settling of a killed save hold it exclusively for their whole length; a load
// holds it shared, so it never reads a pair half way through another
// process's save, and waits for that save instead.
//
// Within one process the lock nests: a thread that holds it (a command that
// reads, changes and saves a level as one) may take it again in any mode, and
// a shared hold taken again as exclusive is made exclusive until that inner
// hold ends. Other threads wait as other processes do.
//
// When the lock file cannot be made (a folder the user may not write) a
// shared hold goes on without it: nothing can be saved there, so there is no
// save to wait for. An exclusive hold goes on too, and the save then meets
// the folder's refusal itself. A lock file that is not an ordinary file (a
// link put there) is never opened: a shared hold goes on without it, an
// exclusive one is refused.
class PairLock {
public:
    enum class Mode { Shared, Exclusive };
    static constexpr std::chrono::milliseconds DefaultWait{10'000};

    // Waits up to wait for the lock; a wait of zero only tries.
    PairLock(const std::filesystem::path& dat, Mode mode, std::chrono::milliseconds wait = DefaultWait);
    ~PairLock();
    PairLock(const PairLock&) = delete;
    PairLock& operator=(const PairLock&) = delete;

    bool Held() const { return m_held; }
    // Why the lock is not held ("another program is saving NAME: ..."), for a message.
    const std::string& Problem() const { return m_problem; }

    // The lock file of a pair.
    static std::filesystem::path LockPath(const std::filesystem::path& dat);

private:
    std::string m_key;
    bool m_held = false;
    bool m_upgraded = false;
    bool m_registered = false;
    std::string m_problem;
};

} // namespace tervale::level
