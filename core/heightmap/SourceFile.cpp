#include "heightmap/SourceFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "files/FileSystem.h"

namespace tervale::heightmap {
namespace {

// What a file that is not a regular file is, for the message.
std::string KindOf(mode_t mode)
{
    if (S_ISDIR(mode)) {
        return "a folder";
    }
    if (S_ISFIFO(mode)) {
        return "a named pipe";
    }
    if (S_ISCHR(mode) || S_ISBLK(mode)) {
        return "a device";
    }
    if (S_ISSOCK(mode)) {
        return "a socket";
    }
    return "not a regular file";
}

} // namespace

SourceFile::SourceFile(const std::filesystem::path& path)
{
    // Without O_NONBLOCK, opening a pipe nobody writes to would wait forever.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        m_error = files::LastErrorText();
        return;
    }
    struct stat status {};
    if (::fstat(fd, &status) != 0) {
        m_error = files::LastErrorText();
        ::close(fd);
        return;
    }
    if (!S_ISREG(status.st_mode)) {
        const std::string kind = KindOf(status.st_mode);
        m_error = kind == "not a regular file" ? kind : "it is " + kind + ", not a file";
        ::close(fd);
        return;
    }
    // Reads from a regular file never block; the flag only mattered for the open.
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    m_stream.reset(::fdopen(fd, "rb"));
    if (!m_stream) {
        m_error = files::LastErrorText();
        ::close(fd);
        return;
    }
    m_size = static_cast<std::uint64_t>(status.st_size);
}

} // namespace tervale::heightmap
