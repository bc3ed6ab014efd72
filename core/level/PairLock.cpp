/*
 * Locks a level pair between processes with flock on a side file, and between this process's
 * threads with a registry of holds keyed by that file's path. The constructor looks in the
 * registry first: the owning thread nests by raising the depth, another thread waits until the
 * hold is gone, and with no hold left the lock file is opened and locked. The destructor undoes
 * one level and gives up the hold at depth zero. Callers must check Held() before relying on the
 * lock, since a constructor that fails only fills Problem().
 */
#include "level/PairLock.h"

#include <cerrno>
#include <condition_variable>
#include <map>
#include <mutex>
#include <thread>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tervale::level {
namespace fs = std::filesystem;

namespace {

using Clock = std::chrono::steady_clock;

// This process's holds, by lock file.
struct Hold {
    int fd = -1; // -1: held without a lock file
    bool exclusive = false;
    int depth = 0;
    std::thread::id owner;
};

struct Registry {
    std::mutex mutex;
    std::condition_variable released;
    std::map<std::string, Hold> holds;
};

Registry& Holds()
{
    static Registry registry;
    return registry;
}

// Takes the flock, polling until the deadline; true when it is held.
bool Flock(int fd, bool exclusive, Clock::time_point deadline)
{
    for (;;) {
        // LOCK_NB makes a taken lock fail at once with EWOULDBLOCK, so the deadline can be kept; a
        // plain flock would wait without limit. The try comes before the deadline test, so even a
        // zero wait gets one.
        if (::flock(fd, (exclusive ? LOCK_EX : LOCK_SH) | LOCK_NB) == 0) {
            return true;
        }
        if (errno != EWOULDBLOCK && errno != EINTR) {
            return false;
        }
        if (Clock::now() >= deadline) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

// Opens (making it when missing) the lock file without following a link.
// Returns the descriptor, -1 when there can be none, or -2 when what stands
// there is not ours to open.
int OpenLockFile(const fs::path& lockPath, const fs::path& dat)
{
    constexpr int Flags = O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY;
    int fd = ::open(lockPath.c_str(), O_RDWR | O_CREAT | Flags, 0666);
    // A link gives ELOOP and is not tried again. Other failures get a read-only attempt, which is
    // enough because flock needs no write access.
    if (fd < 0 && errno != ELOOP) {
        fd = ::open(lockPath.c_str(), O_RDONLY | Flags);
    }
    if (fd < 0) {
        return errno == ELOOP ? -2 : -1;
    }
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        return -2;
    }
    // Made by root for a level of another user's: the user's own, so the
    // user's next save can open it for writing too.
    struct stat level {};
    std::error_code error;
    // A .DAT not yet written has no owner to copy, so its folder stands in for it.
    const fs::path owner =
        fs::exists(dat, error) ? dat : (dat.parent_path().empty() ? fs::path(".") : dat.parent_path());
    if (::geteuid() == 0 && ::stat(owner.c_str(), &level) == 0 &&
        (level.st_uid != info.st_uid || level.st_gid != info.st_gid)) {
        [[maybe_unused]] const int ignored = ::fchown(fd, level.st_uid, level.st_gid);
    }
    return fd;
}

std::string Busy(const fs::path& dat, std::chrono::milliseconds wait)
{
    return "another program is saving " + dat.filename().string() + ", and it did not finish within " +
           std::to_string(wait.count() / 1000) + " seconds";
}

} // namespace

fs::path PairLock::LockPath(const fs::path& dat)
{
    return dat.parent_path() / ("." + dat.filename().string() + ".lock");
}

PairLock::PairLock(const fs::path& dat, Mode mode, std::chrono::milliseconds wait)
{
    const fs::path lockPath = LockPath(dat);
    std::error_code error;
    // Absolute and normalised, so "maps/../a.DAT" and "a.DAT" lead to the same hold.
    m_key = fs::absolute(lockPath, error).lexically_normal().string();
    const bool exclusive = mode == Mode::Exclusive;
    const Clock::time_point deadline = Clock::now() + wait;
    Registry& registry = Holds();
    std::unique_lock guard(registry.mutex);
    for (;;) {
        const auto found = registry.holds.find(m_key);
        if (found == registry.holds.end()) {
            break;
        }
        Hold& hold = found->second;
        // flock treats separately opened descriptors as rivals even within one process, so a
        // nested lock reuses the registered descriptor instead of opening the file again.
        if (hold.owner == std::this_thread::get_id()) {
            if (exclusive && !hold.exclusive) {
                if (hold.fd >= 0 && !Flock(hold.fd, true, deadline)) {
                    m_problem = Busy(dat, wait);
                    return;
                }
                hold.exclusive = true;
                m_upgraded = true;
            }
            ++hold.depth;
            m_held = m_registered = true;
            return;
        }
        // The registry is searched again after a wake-up, since the release may have been for
        // another pair, or another thread may have taken this one first.
        if (registry.released.wait_until(guard, deadline) == std::cv_status::timeout) {
            m_problem = Busy(dat, wait);
            return;
        }
    }
    const int fd = OpenLockFile(lockPath, dat);
    if (fd == -2 && exclusive) {
        m_problem = lockPath.filename().string() + " is not an ordinary file; it was left alone";
        return;
    }
    if (fd >= 0 && !Flock(fd, exclusive, deadline)) {
        ::close(fd);
        m_problem = Busy(dat, wait);
        return;
    }
    registry.holds[m_key] = Hold{fd < 0 ? -1 : fd, exclusive, 1, std::this_thread::get_id()};
    m_held = m_registered = true;
}

PairLock::~PairLock()
{
    if (!m_registered) {
        return;
    }
    Registry& registry = Holds();
    const std::lock_guard guard(registry.mutex);
    const auto found = registry.holds.find(m_key);
    if (found == registry.holds.end()) {
        return;
    }
    Hold& hold = found->second;
    // When a shared hold was retaken as exclusive, depth went from 1 to 2; the inner end turns the
    // hold back to shared here, and the outer one keeps it at depth 1.
    if (m_upgraded) {
        if (hold.fd >= 0) {
            ::flock(hold.fd, LOCK_SH);
        }
        hold.exclusive = false;
    }
    if (--hold.depth == 0) {
        if (hold.fd >= 0) {
            ::close(hold.fd);
        }
        registry.holds.erase(found);
        // Waiters for different pairs share this one condition variable, so waking a single thread
        // might reach one that waits for another pair.
        registry.released.notify_all();
    }
}

} // namespace tervale::level
