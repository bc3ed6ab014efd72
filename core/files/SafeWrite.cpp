/*
 * Writes files in two ways: by replacing them through a temporary, or by changing bytes in place
 * with a way back. AtomicFile needs Prepare or PrepareFrom before Commit; the temporary's path is
 * the state they share, and it is empty when nothing waits to be renamed. InPlaceWrite keeps the
 * old bytes and length so that Undo can restore them. Functions that report a reason return an
 * empty string on success.
 */
#include "files/SafeWrite.h"

#include <cerrno>
#include <optional>
#include <string>
#include <system_error>

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include "files/FileKind.h"
#include "files/FileSystem.h"

namespace tervale::files {
namespace fs = std::filesystem;

namespace {

constexpr char TemporaryMarker[] = ".tervale-";
constexpr std::size_t TemporarySuffixLength = 6;

std::string TemporaryPrefix(const fs::path& target)
{
    std::string prefix(1, '.');
    prefix.append(target.filename().string()).append(TemporaryMarker);
    return prefix;
}

// Continues after short writes: if 4 of 10 bytes go out at offset 100, the other 6 follow at 104.
bool WriteAllAt(int fd, std::span<const std::uint8_t> bytes, std::uint64_t offset)
{
    while (!bytes.empty()) {
        const ssize_t written = ::pwrite(fd, bytes.data(), bytes.size(), static_cast<off_t>(offset));
        if (written < 0 && errno == EINTR) {
            continue;
        }
        if (written <= 0) {
            return false;
        }
        bytes = bytes.subspan(static_cast<std::size_t>(written));
        offset += static_cast<std::uint64_t>(written);
    }
    return true;
}

void SyncFolder(const fs::path& folder)
{
    // The parent path of a bare file name is empty and stands for the current folder. Syncing is
    // an extra step here, so a failure is not reported.
    const int fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

// Follows a chain of symbolic links to the path it ends at, also when that
// path names nothing yet (the file is then created there, and the link stays).
// A chain longer than the system itself follows, or a loop, ends nowhere.
std::optional<fs::path> FinalTarget(fs::path path)
{
    constexpr int MaxLinks = 40; // as the kernel allows
    std::error_code error;
    for (int i = 0; fs::is_symlink(fs::symlink_status(path, error)); ++i) {
        // Forty links are followed; a forty-first gives no target. A loop ends here too, since it
        // would otherwise go round forever.
        if (i == MaxLinks) {
            return std::nullopt;
        }
        const fs::path next = fs::read_symlink(path, error);
        if (error) {
            break;
        }
        // A relative link counts from the folder that holds it: /a/b pointing to c/d leads to
        // /a/c/d.
        path = next.is_absolute() ? next : path.parent_path() / next;
    }
    return path;
}

// Whether a process of that id still runs (one we may not signal runs too).
bool ProcessRuns(long pid)
{
    // Signal 0 sends nothing and only tests for the process. The check for pid > 0 must come
    // first: kill with 0 addresses the caller's own process group, so a temporary without a
    // creator id would seem to be in use.
    return pid > 0 && (::kill(static_cast<pid_t>(pid), 0) == 0 || errno == EPERM);
}

// Gives a new file the owner and group of another where the running user may
// (root may; others only a group of their own); a failure keeps the user's.
void TakeOwner(int fd, const struct stat& like)
{
    struct stat own {};
    if (::fstat(fd, &own) == 0 && (own.st_uid != like.st_uid || own.st_gid != like.st_gid)) {
        [[maybe_unused]] const int ignored = ::fchown(fd, like.st_uid, like.st_gid);
    }
}

// Why a file the editor keeps for itself may not be replaced: anything but
// nothing or an ordinary file of one link.
std::string PrivateFileRefusal(const fs::path& path)
{
    struct stat info {};
    // lstat looks at the name itself, so a link is seen as a link and not as the file it leads to.
    if (::lstat(path.c_str(), &info) != 0) {
        return {};
    }
    if (S_ISLNK(info.st_mode)) {
        return path.filename().string() + " is a symbolic link; it was left alone";
    }
    if (!S_ISREG(info.st_mode)) {
        return WriteRefusal(path) + "; it was left alone";
    }
    if (info.st_nlink != 1) {
        return path.filename().string() + " has " + std::to_string(info.st_nlink) + " links; it was left alone";
    }
    return {};
}

} // namespace

AtomicFile::AtomicFile(fs::path target, Links links) : m_given(target), m_target(std::move(target)), m_links(links)
{
    if (m_links == Links::Refuse) {
        // The target stays as given, so Prepare meets the link itself and refuses it.
        return;
    }
    if (std::optional<fs::path> final = FinalTarget(m_target)) {
        m_target = std::move(*final);
    } else {
        // A constructor has no result to return, so the problem waits here until Prepare reports
        // it.
        m_targetProblem = TooManyLinks(m_given);
    }
}

AtomicFile::~AtomicFile()
{
    Discard();
}

std::string AtomicFile::Prepare(std::span<const std::uint8_t> bytes)
{
    // Drops the temporary of an earlier Prepare, so that one object has at most one.
    Discard();
    if (!m_targetProblem.empty()) {
        return m_targetProblem;
    }
    const std::string refusal = m_links == Links::Refuse ? PrivateFileRefusal(m_given) : WriteRefusal(m_given);
    if (!refusal.empty()) {
        return refusal;
    }
    RemoveStrayTemporaries(m_target);
    // The temporary lies in the target's folder because rename cannot cross file systems. For
    // a.dat and process 123 the name is .a.dat.tervale-123- and six characters chosen by mkstemp;
    // CreatorOf reads the 123 back.
    std::string pattern =
        (m_target.parent_path() / (TemporaryPrefix(m_target) + std::to_string(::getpid()) + "-XXXXXX")).string();
    const int fd = ::mkstemp(pattern.data());
    if (fd < 0) {
        return LastErrorText();
    }
    // Recorded at once, so that Discard can remove the file if a later step fails.
    m_temporary = pattern;
    struct stat made {};
    if (::fstat(fd, &made) == 0) {
        m_device = static_cast<std::uint64_t>(made.st_dev);
        m_inode = static_cast<std::uint64_t>(made.st_ino);
    }
    // The owner first: changing it may clear the set-id bits.
    struct stat oldStat {};
    struct stat reference {};
    // A replaced file passes on its owner and permission bits, since rename puts a new file in its
    // place. A new file takes its owner from the reference, if there is one, and its bits from the
    // umask.
    if (::stat(m_target.c_str(), &oldStat) == 0) {
        TakeOwner(fd, oldStat);
        ::fchmod(fd, oldStat.st_mode & 07777);
    } else {
        if (!m_ownerReference.empty() && ::stat(m_ownerReference.c_str(), &reference) == 0) {
            TakeOwner(fd, reference);
        }
        // The umask can only be read by setting it, so it is put back straight away.
        const mode_t mask = ::umask(0);
        ::umask(mask);
        ::fchmod(fd, 0666 & ~mask);
    }
    std::string reason;
    // The data must reach the disk before Commit renames the file; otherwise a crash could leave
    // the target's name on incomplete contents.
    if (!WriteAllAt(fd, bytes, 0) || ::fsync(fd) != 0) {
        reason = LastErrorText();
    }
    // close can report a late write error, but an earlier reason is kept because it is closer to
    // the cause.
    if (::close(fd) != 0 && reason.empty()) {
        reason = LastErrorText();
    }
    if (!reason.empty()) {
        Discard();
    }
    return reason;
}

std::string AtomicFile::PrepareFrom(const std::function<std::string(const PutBytes& put)>& write)
{
    // Prepare makes the empty temporary, with the target's permission bits.
    if (std::string reason = Prepare({}); !reason.empty()) {
        return reason;
    }
    const int fd = ::open(m_temporary.c_str(), O_WRONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) {
        const std::string reason = LastErrorText();
        Discard();
        return reason;
    }
    std::uint64_t offset = 0;
    std::string putFailure;
    const PutBytes put = [&](std::span<const std::uint8_t> bytes) {
        // After the first failure nothing more is written, and each later put returns false, so
        // the writer can stop early.
        if (putFailure.empty() && !WriteAllAt(fd, bytes, offset)) {
            putFailure = LastErrorText();
        }
        offset += bytes.size();
        return putFailure.empty();
    };
    std::string reason = write(put);
    // A failed put wins over what the writer returned, even when the writer ignored it and
    // reported success.
    if (!putFailure.empty()) {
        reason = putFailure;
    }
    if (reason.empty() && ::fsync(fd) != 0) {
        reason = LastErrorText();
    }
    if (::close(fd) != 0 && reason.empty()) {
        reason = LastErrorText();
    }
    if (!reason.empty()) {
        Discard();
    }
    return reason;
}

std::string AtomicFile::Commit()
{
    if (m_temporary.empty()) {
        return "nothing was prepared";
    }
    // rename swaps the file in one step: the name leads to the old contents or the new, with no
    // half-written state between.
    if (::rename(m_temporary.c_str(), m_target.c_str()) != 0) {
        const std::string reason = LastErrorText();
        Discard();
        return reason;
    }
    // The temporary is now the target, so the destructor must not try to remove it. A second
    // Commit without a new Prepare reports that nothing was prepared.
    m_temporary.clear();
    // Makes the rename itself last through a crash; the fsync in Prepare covered only the file's
    // contents.
    SyncFolder(m_target.parent_path());
    return {};
}

void AtomicFile::Discard()
{
    if (!m_temporary.empty()) {
        std::error_code error;
        fs::remove(m_temporary, error);
        m_temporary.clear();
    }
}

bool AtomicFile::IsTemporaryOf(const fs::path& target, const std::string& name)
{
    const std::string prefix = TemporaryPrefix(target);
    if (name.size() < prefix.size() + TemporarySuffixLength || name.compare(0, prefix.size(), prefix) != 0) {
        return false;
    }
    const std::string rest = name.substr(prefix.size());
    // Accepts two forms after the prefix: six characters alone, or a process id, a dash and six
    // characters.
    return rest.size() == TemporarySuffixLength || CreatorOf(target, name) > 0;
}

long AtomicFile::CreatorOf(const fs::path& target, const std::string& name)
{
    const std::string prefix = TemporaryPrefix(target);
    if (name.compare(0, prefix.size(), prefix) != 0) {
        return 0;
    }
    const std::string rest = name.substr(prefix.size());
    const std::size_t dash = rest.find('-');
    // For 123-AbCdEf the dash is at 3 and the length is 3 + 1 + 6 = 10. A missing id, more than
    // ten digits or another length gives 0, which means no known creator.
    if (dash == 0 || dash == std::string::npos || dash > 10 || rest.size() != dash + 1 + TemporarySuffixLength) {
        return 0;
    }
    long pid = 0;
    for (std::size_t i = 0; i < dash; ++i) {
        if (rest[i] < '0' || rest[i] > '9') {
            return 0;
        }
        pid = pid * 10 + (rest[i] - '0');
    }
    return pid;
}

void AtomicFile::RemoveStrayTemporaries(const fs::path& target)
{
    const fs::path folder = target.parent_path().empty() ? fs::path(".") : target.parent_path();
    std::error_code error;
    // Names are gathered first and removed afterwards, so the folder does not change while it is
    // being read.
    std::vector<fs::path> strays;
    for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
        const std::string name = it->path().filename().string();
        // A temporary of a write that is still going on (in this process or
        // another) is that write's own.
        if (IsTemporaryOf(target, name) && !ProcessRuns(CreatorOf(target, name))) {
            strays.push_back(it->path());
        }
    }
    for (const fs::path& stray : strays) {
        struct stat info {};
        // Only ordinary files with one link are removed; a link or folder that happens to have a
        // matching name stays.
        if (::lstat(stray.c_str(), &info) == 0 && S_ISREG(info.st_mode) && info.st_nlink == 1) {
            fs::remove(stray, error);
        }
    }
}

std::string InPlaceWrite::Apply(const fs::path& path, std::uint64_t offset, std::span<const std::uint8_t> bytes)
{
    m_path = path;
    m_offset = offset;
    if (std::string refusal = WriteRefusal(path); !refusal.empty()) {
        return refusal;
    }
    std::error_code error;
    // Must be asked before the open below, which creates the file; Undo removes the file or
    // restores it depending on this answer.
    m_created = !fs::exists(path, error);
    OpenedFile file = OpenRegularFile(path, O_RDWR | O_CREAT);
    if (!file.fd.IsOpen()) {
        return file.error;
    }
    const int fd = file.fd.Release();
    m_oldSize = file.size;
    m_oldBytes.assign(bytes.size(), 0);
    const ssize_t got = ::pread(fd, m_oldBytes.data(), m_oldBytes.size(), static_cast<off_t>(offset));
    // Fewer old bytes come back when the write runs past the end: with 100 bytes, offset 90 and 20
    // new bytes, 10 are kept. Undo puts those 10 back and cuts the file to 100.
    m_oldBytes.resize(got > 0 ? static_cast<std::size_t>(got) : 0);
    std::string reason;
    if (!WriteAllAt(fd, bytes, offset) || ::fsync(fd) != 0) {
        reason = LastErrorText();
    }
    if (::close(fd) != 0 && reason.empty()) {
        reason = LastErrorText();
    }
    // Set before the reason is looked at, because a failed write may have changed part of the file
    // and Undo does nothing without it.
    m_applied = true;
    if (!reason.empty()) {
        Undo();
    }
    return reason;
}

void InPlaceWrite::Undo()
{
    if (!m_applied) {
        return;
    }
    // Cleared first, so a second Undo cannot overwrite what was written to the file since.
    m_applied = false;
    std::error_code error;
    if (m_created) {
        fs::remove(m_path, error);
        return;
    }
    const int fd = ::open(m_path.c_str(), O_RDWR | O_CLOEXEC);
    if (fd < 0) {
        return;
    }
    WriteAllAt(fd, m_oldBytes, m_offset);
    if (::ftruncate(fd, static_cast<off_t>(m_oldSize)) == 0) {
        ::fsync(fd);
    }
    ::close(fd);
}

std::string WriteWholeFile(const std::filesystem::path& file, std::span<const std::uint8_t> bytes)
{
    // If Prepare or Commit fails, no temporary is kept for a later try: both discard it, and the
    // destructor discards again when out goes away.
    AtomicFile out(file);
    if (std::string reason = out.Prepare(bytes); !reason.empty()) {
        return reason;
    }
    return out.Commit();
}

} // namespace tervale::files
