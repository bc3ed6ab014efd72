/*
 * Opens and reads the files kept beside a level, after checking that each is an ordinary, singly
 * linked file of an accepted owner. OpenOwnFile checks the path, opens it, then repeats the type
 * check on the descriptor, so the answers describe the file really opened. ReadOwnFile then works
 * from that descriptor and recorded size.
 */
#include "files/OwnFile.h"

#include <algorithm>
#include <cerrno>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "files/FileSystem.h"

namespace tervale::files {
namespace fs = std::filesystem;

OwnFile OpenOwnFile(const fs::path& path, const fs::path& ownerReference)
{
    OwnFile result;
    const std::string name = path.filename().string();
    struct stat seen {};
    if (::lstat(path.c_str(), &seen) != 0) {
        result.missing = errno == ENOENT;
        result.problem = result.missing ? name + " does not exist" : name + ": " + LastErrorText();
        return result;
    }
    // Looked at before it is opened, so a FIFO or a device is never opened.
    if (S_ISLNK(seen.st_mode)) {
        result.problem = name + " is a symbolic link";
        return result;
    }
    if (!S_ISREG(seen.st_mode)) {
        result.problem = name + " is not an ordinary file";
        return result;
    }
    // If a link took the name after lstat, O_NOFOLLOW makes the open fail with ELOOP, reported
    // below as a symbolic link.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) {
        result.problem = errno == ELOOP ? name + " is a symbolic link" : name + ": " + LastErrorText();
        return result;
    }
    // Closes the descriptor on each early return below; result.fd gets it only once all checks
    // have passed.
    FileDescriptor opened(fd);
    struct stat info {};
    if (::fstat(fd, &info) != 0) {
        result.problem = name + ": " + LastErrorText();
        return result;
    }
    if (!S_ISREG(info.st_mode)) {
        result.problem = name + " is not an ordinary file";
        return result;
    }
    if (info.st_nlink != 1) {
        result.problem = name + " has " + std::to_string(info.st_nlink) + " links";
        return result;
    }
    struct stat level {};
    // If the reference cannot be looked at, only files of the running user pass.
    const bool levelOwner = ::stat(ownerReference.c_str(), &level) == 0 && level.st_uid == info.st_uid;
    // Root saving a level of user 1000 may thus use a file that belongs to root or to user 1000.
    if (info.st_uid != ::geteuid() && !levelOwner) {
        result.problem = name + " belongs to another user";
        return result;
    }
    result.fd = std::move(opened);
    result.size = static_cast<std::uint64_t>(info.st_size);
    result.device = static_cast<std::uint64_t>(info.st_dev);
    result.inode = static_cast<std::uint64_t>(info.st_ino);
    return result;
}

bool ReadOwnFile(const OwnFile& file, std::size_t maxBytes, std::vector<std::uint8_t>& bytes)
{
    const auto expected = static_cast<std::size_t>(std::min<std::uint64_t>(maxBytes, file.size));
    bytes.assign(expected, 0);
    std::size_t total = 0;
    while (total < bytes.size()) {
        // pread leaves the descriptor's own offset alone, so another call starts at the beginning
        // again.
        const ssize_t got =
            ::pread(file.fd.Get(), bytes.data() + total, bytes.size() - total, static_cast<off_t>(total));
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got <= 0) {
            break;
        }
        total += static_cast<std::size_t>(got);
    }
    bytes.resize(total);
    // True only for the whole file: with maxBytes 100 and a size of 250, bytes holds the first 100
    // but the result is false. A file that shrank since it was opened also gives false.
    return total == expected && file.size <= maxBytes;
}

} // namespace tervale::files
