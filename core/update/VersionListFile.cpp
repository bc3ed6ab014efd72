#include "update/VersionListFile.h"

#include <algorithm>
#include <cerrno>
#include <string_view>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "files/FileSystem.h"

namespace tervale::update {
namespace {

// What a path that is not a regular file is, for the message.
std::string_view KindOf(mode_t mode)
{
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
    return "a special file";
}

// Closes the descriptor when the read is done, whichever way it ends.
class FileDescriptor {
public:
    explicit FileDescriptor(int fd) : m_fd(fd) {}
    ~FileDescriptor()
    {
        if (m_fd >= 0) {
            ::close(m_fd);
        }
    }
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    int Get() const { return m_fd; }

private:
    int m_fd;
};

std::string TooLarge(const std::filesystem::path& path)
{
    return path.string() + " is too large for a version list (more than " +
           std::to_string(MaxVersionListBytes / (1024 * 1024)) + " MiB)";
}

} // namespace

VersionListRead ReadVersionList(const std::filesystem::path& path)
{
    VersionListRead result;
    // O_NONBLOCK: opening a FIFO must not wait for a writer.
    const FileDescriptor file(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
    if (file.Get() < 0) {
        result.missing = errno == ENOENT;
        result.error = path.string() + ": " + files::LastErrorText();
        return result;
    }
    struct stat info {};
    if (::fstat(file.Get(), &info) != 0) {
        result.error = path.string() + ": " + files::LastErrorText();
        return result;
    }
    if (!S_ISREG(info.st_mode)) {
        result.error = path.string() + " is " + std::string(KindOf(info.st_mode)) + ", not a file";
        return result;
    }
    if (static_cast<std::uint64_t>(info.st_size) > MaxVersionListBytes) {
        result.error = TooLarge(path);
        return result;
    }
    // The size may change while it is read: never take more than the limit.
    std::string text(static_cast<std::size_t>(info.st_size) + 1, '\0');
    std::size_t total = 0;
    for (;;) {
        if (total == text.size()) {
            if (total > MaxVersionListBytes) {
                result.error = TooLarge(path);
                return result;
            }
            text.resize(std::min<std::size_t>(text.size() * 2 + 4096, MaxVersionListBytes + 1));
        }
        const ssize_t got = ::read(file.Get(), text.data() + total, text.size() - total);
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got < 0) {
            result.error = path.string() + ": " + files::LastErrorText();
            return result;
        }
        if (got == 0) {
            break;
        }
        total += static_cast<std::size_t>(got);
    }
    text.resize(total);
    result.text = std::move(text);
    result.ok = true;
    return result;
}

} // namespace tervale::update
