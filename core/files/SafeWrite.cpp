#include "files/SafeWrite.h"

#include <cerrno>
#include <system_error>

#include <fcntl.h>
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
    const int fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

// Follows a chain of symbolic links to the path it ends at, also when that
// path names nothing yet (the file is then created there, and the link stays).
fs::path FinalTarget(fs::path path)
{
    constexpr int MaxLinks = 40; // as the kernel allows
    std::error_code error;
    for (int i = 0; i < MaxLinks && fs::is_symlink(fs::symlink_status(path, error)); ++i) {
        const fs::path next = fs::read_symlink(path, error);
        if (error) {
            break;
        }
        path = next.is_absolute() ? next : path.parent_path() / next;
    }
    return path;
}

} // namespace

AtomicFile::AtomicFile(fs::path target) : m_given(target), m_target(std::move(target))
{
    m_target = FinalTarget(m_target);
}

AtomicFile::~AtomicFile()
{
    Discard();
}

std::string AtomicFile::Prepare(std::span<const std::uint8_t> bytes)
{
    Discard();
    if (std::string refusal = WriteRefusal(m_given); !refusal.empty()) {
        return refusal;
    }
    RemoveStrayTemporaries(m_target);
    std::string pattern = (m_target.parent_path() / (TemporaryPrefix(m_target) + "XXXXXX")).string();
    const int fd = ::mkstemp(pattern.data());
    if (fd < 0) {
        return LastErrorText();
    }
    m_temporary = pattern;
    struct stat oldStat {};
    if (::stat(m_target.c_str(), &oldStat) == 0) {
        ::fchmod(fd, oldStat.st_mode & 07777);
    } else {
        const mode_t mask = ::umask(0);
        ::umask(mask);
        ::fchmod(fd, 0666 & ~mask);
    }
    std::string reason;
    if (!WriteAllAt(fd, bytes, 0) || ::fsync(fd) != 0) {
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
        if (putFailure.empty() && !WriteAllAt(fd, bytes, offset)) {
            putFailure = LastErrorText();
        }
        offset += bytes.size();
        return putFailure.empty();
    };
    std::string reason = write(put);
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
    if (::rename(m_temporary.c_str(), m_target.c_str()) != 0) {
        const std::string reason = LastErrorText();
        Discard();
        return reason;
    }
    m_temporary.clear();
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
    return name.size() == prefix.size() + TemporarySuffixLength && name.compare(0, prefix.size(), prefix) == 0;
}

void AtomicFile::RemoveStrayTemporaries(const fs::path& target)
{
    const fs::path folder = target.parent_path().empty() ? fs::path(".") : target.parent_path();
    std::error_code error;
    std::vector<fs::path> strays;
    for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
        if (IsTemporaryOf(target, it->path().filename().string())) {
            strays.push_back(it->path());
        }
    }
    for (const fs::path& stray : strays) {
        fs::remove(stray, error);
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
    m_created = !fs::exists(path, error);
    OpenedFile file = OpenRegularFile(path, O_RDWR | O_CREAT);
    if (!file.fd.IsOpen()) {
        return file.error;
    }
    const int fd = file.fd.Release();
    m_oldSize = file.size;
    m_oldBytes.assign(bytes.size(), 0);
    const ssize_t got = ::pread(fd, m_oldBytes.data(), m_oldBytes.size(), static_cast<off_t>(offset));
    m_oldBytes.resize(got > 0 ? static_cast<std::size_t>(got) : 0);
    std::string reason;
    if (!WriteAllAt(fd, bytes, offset) || ::fsync(fd) != 0) {
        reason = LastErrorText();
    }
    if (::close(fd) != 0 && reason.empty()) {
        reason = LastErrorText();
    }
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
    AtomicFile out(file);
    if (std::string reason = out.Prepare(bytes); !reason.empty()) {
        return reason;
    }
    return out.Commit();
}

} // namespace tervale::files
