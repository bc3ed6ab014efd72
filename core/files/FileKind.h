#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

namespace tervale::files {

// Every file the editor reads or replaces must be an ordinary file. A FIFO, a
// device, a socket or a folder behind a path is refused before it is read or
// written, so a read never blocks on it and a save never replaces it.

// "a FIFO", "a character device", ... for what a path names when that is not
// an ordinary file; empty for an ordinary file or a path that names nothing.
// Symbolic links are followed to their final target.
std::string NonRegularKind(const std::filesystem::path& path);

// An open file descriptor that closes itself.
class FileDescriptor {
public:
    FileDescriptor() = default;
    explicit FileDescriptor(int fd) : m_fd(fd) {}
    ~FileDescriptor();
    FileDescriptor(FileDescriptor&& other) noexcept : m_fd(other.Release()) {}
    FileDescriptor& operator=(FileDescriptor&& other) noexcept;
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;

    int Get() const { return m_fd; }
    bool IsOpen() const { return m_fd >= 0; }
    int Release();

private:
    int m_fd = -1;
};

struct OpenedFile {
    FileDescriptor fd;
    std::uint64_t size = 0; // the file's length when it was opened
    bool missing = false;   // the path names nothing (and the file was not created)
    std::string error;      // the reason when fd is not open
};

// Opens an ordinary file without blocking. flags are those of open(2) (O_RDONLY,
// O_RDWR, O_CREAT); anything but an ordinary file is refused with a reason
// that says what it is, before it is opened where possible.
OpenedFile OpenRegularFile(const std::filesystem::path& path, int flags);

// Whether an existing file is read-only: the running user may not write it,
// or its owner's write bit is off. The bit counts for root too, who may write
// anything: a file its owner made read-only is meant to stay as it is. A path
// that names nothing is not read-only.
bool IsReadOnly(const std::filesystem::path& path);

// Why a file may not be replaced or written in place, or empty when it may:
// "NAME is a FIFO, not a file" for anything but an ordinary file, "NAME is
// read-only" when IsReadOnly says so. A path that names nothing may be
// created. NAME is the file's name. A loop of links, or a chain of more than
// 40, is refused as "NAME: too many levels of links".
std::string WriteRefusal(const std::filesystem::path& path);

// "NAME: too many levels of links".
std::string TooManyLinks(const std::filesystem::path& path);

} // namespace tervale::files
