/*
 * Tells ordinary files from everything else and opens only the ordinary ones. KindOf is the shared
 * test: an empty string means an ordinary file, and other text goes into the refusal message.
 * OpenRegularFile applies it to the path and again to the open descriptor, while WriteRefusal
 * combines it with the read-only test.
 */
#include "files/FileKind.h"

#include <cerrno>
#include <utility>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "files/FileSystem.h"

namespace tervale::files {
namespace fs = std::filesystem;

namespace {

std::string KindOf(mode_t mode)
{
    if (S_ISREG(mode)) {
        return {};
    }
    if (S_ISDIR(mode)) {
        return "a folder";
    }
    if (S_ISFIFO(mode)) {
        return "a FIFO";
    }
    if (S_ISCHR(mode)) {
        return "a character device";
    }
    if (S_ISBLK(mode)) {
        return "a block device";
    }
    if (S_ISSOCK(mode)) {
        return "a socket";
    }
    return "not an ordinary file";
}

std::string Refusal(const fs::path& path, const std::string& kind)
{
    return path.filename().string() + " is " + kind + ", not a file";
}

} // namespace

std::string TooManyLinks(const fs::path& path)
{
    return path.filename().string() + ": too many levels of links";
}

std::string NonRegularKind(const fs::path& path)
{
    struct stat info {};
    // A failed stat is not reported here; OpenRegularFile goes on to open and takes the reason
    // from there.
    if (::stat(path.c_str(), &info) != 0) {
        return {};
    }
    return KindOf(info.st_mode);
}

FileDescriptor::~FileDescriptor()
{
    if (m_fd >= 0) {
        ::close(m_fd);
    }
}

FileDescriptor& FileDescriptor::operator=(FileDescriptor&& other) noexcept
{
    if (this != &other) {
        if (m_fd >= 0) {
            ::close(m_fd);
        }
        // Release leaves -1 in other, so just one object closes the descriptor.
        m_fd = other.Release();
    }
    return *this;
}

int FileDescriptor::Release()
{
    return std::exchange(m_fd, -1);
}

OpenedFile OpenRegularFile(const fs::path& path, int flags)
{
    OpenedFile result;
    // Looked at first, so a device is never even opened (opening some has
    // effects of its own); checked again on the open file against a swap.
    if (const std::string kind = NonRegularKind(path); !kind.empty()) {
        result.error = Refusal(path, kind);
        return result;
    }
    // O_NONBLOCK keeps the open from waiting for a FIFO's other end, and O_NOCTTY keeps a terminal
    // from becoming the controlling one. The mode 0666, cut by the umask, counts only when O_CREAT
    // makes a file.
    const int fd = ::open(path.c_str(), flags | O_NONBLOCK | O_CLOEXEC | O_NOCTTY, 0666);
    if (fd < 0) {
        // errno is read before any other call can change it.
        result.missing = errno == ENOENT;
        result.error = LastErrorText();
        return result;
    }
    result.fd = FileDescriptor(fd);
    struct stat info {};
    if (::fstat(fd, &info) != 0) {
        // The text is taken before the descriptor is replaced, because closing it may change
        // errno.
        result.error = LastErrorText();
        result.fd = FileDescriptor();
        return result;
    }
    if (const std::string kind = KindOf(info.st_mode); !kind.empty()) {
        result.error = Refusal(path, kind);
        result.fd = FileDescriptor();
        return result;
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    // The length comes from the fstat of the open file, so it belongs to the file behind fd even
    // if the path is renamed meanwhile.
    result.size = static_cast<std::uint64_t>(info.st_size);
    return result;
}

std::string WriteRefusal(const fs::path& path)
{
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) {
        // A loop of links, or a chain longer than the system follows, leads
        // nowhere a file could be written.
        return errno == ELOOP ? TooManyLinks(path) : std::string();
    }
    if (const std::string kind = KindOf(info.st_mode); !kind.empty()) {
        return Refusal(path, kind);
    }
    if (IsReadOnly(path)) {
        return path.filename().string() + " is read-only";
    }
    return {};
}

bool IsReadOnly(const fs::path& path)
{
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) {
        return false;
    }
    // Tested before faccessat, which would let root through whatever the bit says.
    if ((info.st_mode & S_IWUSR) == 0) {
        return true;
    }
    // The running user's own right, as the kernel would judge a write.
    return ::faccessat(AT_FDCWD, path.c_str(), W_OK, AT_EACCESS) != 0 &&
           (errno == EACCES || errno == EPERM || errno == EROFS);
}

} // namespace tervale::files
