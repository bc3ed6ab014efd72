/*
 * Gives a test a folder of its own on disk and carries whole files in and out as byte vectors. The
 * folder lives exactly as long as its TempFolder object.
 */
#include "TempFolder.h"

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <stdexcept>

#include <sys/stat.h>

namespace tervale::test {

TempFolder::TempFolder()
{
    // mkdtemp replaces the six X's in place, so it needs a writable buffer, which holds the real
    // name afterwards.
    std::string pattern = (std::filesystem::temp_directory_path() / "tervale-test-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) {
        throw std::runtime_error("cannot make a temporary folder");
    }
    m_path = pattern;
}

TempFolder::~TempFolder()
{
    std::error_code error;
    // A test may have taken away the folder's write permission, which would stop the removal. The
    // error_code overloads keep the destructor from throwing.
    std::filesystem::permissions(m_path, std::filesystem::perms::owner_all, std::filesystem::perm_options::add, error);
    std::filesystem::remove_all(m_path, error);
}

std::ptrdiff_t CountEntries(const std::filesystem::path& folder)
{
    std::ptrdiff_t count = 0;
    for (const std::filesystem::directory_entry& entry : std::filesystem::directory_iterator(folder)) {
        const std::string name = entry.path().filename().string();
        const bool lock = name.size() > 6 && name[0] == '.' && name.compare(name.size() - 5, 5, ".lock") == 0;
        count += lock ? 0 : 1;
    }
    return count;
}

std::vector<std::uint8_t> ReadBytes(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void WriteBytes(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

std::vector<std::uint8_t> PatternBytes(std::size_t size, std::uint8_t salt)
{
    std::vector<std::uint8_t> bytes(size);
    for (std::size_t i = 0; i < size; ++i) {
        // The i / 251 term keeps the pattern from repeating after 256 bytes: with salt 0, byte 0
        // is 0 but byte 256 is 1.
        bytes[i] = static_cast<std::uint8_t>((i * 31 + i / 251 + salt) & 0xFFU);
    }
    return bytes;
}

} // namespace tervale::test
