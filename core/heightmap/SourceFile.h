#pragma once

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>

namespace tervale::heightmap {

// A file opened for reading a picture from it. Only regular files are read:
// a folder, a named pipe or a device is refused without waiting on it (the
// file is opened without blocking and checked before a byte is read).
class SourceFile {
public:
    // Opens the file; on failure Error() tells why and Stream() is null.
    explicit SourceFile(const std::filesystem::path& path);

    std::FILE* Stream() const { return m_stream.get(); }
    std::uint64_t Size() const { return m_size; }
    const std::string& Error() const { return m_error; }

private:
    struct Closer {
        void operator()(std::FILE* stream) const { std::fclose(stream); }
    };
    std::unique_ptr<std::FILE, Closer> m_stream;
    std::uint64_t m_size = 0;
    std::string m_error;
};

} // namespace tervale::heightmap
