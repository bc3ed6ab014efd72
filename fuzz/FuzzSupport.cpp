/*
 * Gives fuzz targets their scratch files, property checks and input splitting. The scratch folder
 * is made on the first call to Scratch, and later calls return the same path. A scratch folder or
 * file that cannot be made aborts the run just as a broken property does. InputReader consumes its
 * input from the front, so the order of calls decides which bytes each one gets.
 */
#include "FuzzSupport.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <stdexcept>

namespace tervale::fuzz {
namespace fs = std::filesystem;

namespace {

fs::path MakeScratch()
{
    std::string pattern = (fs::temp_directory_path() / "tervale-fuzz-XXXXXX").string();
    // mkdtemp replaces the X's in place, so the pattern must be a writable string and afterwards
    // holds the folder's real name.
    if (::mkdtemp(pattern.data()) == nullptr) {
        std::perror("cannot make a scratch folder");
        std::abort();
    }
    return pattern;
}

void RemoveScratch()
{
    std::error_code error;
    fs::remove_all(Scratch(), error);
}

} // namespace

const fs::path& Scratch()
{
    static const fs::path folder = [] {
        fs::path made = MakeScratch();
        std::atexit(RemoveScratch);
        return made;
    }();
    return folder;
}

void ClearScratch()
{
    std::error_code error;
    for (const fs::directory_entry& entry : fs::directory_iterator(Scratch(), error)) {
        fs::remove_all(entry.path(), error);
    }
}

Bytes ReadAll(const fs::path& path)
{
    // Opening at the end lets tellg give the size; a file that cannot be opened reads as empty.
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    if (!in) {
        return {};
    }
    Bytes bytes(static_cast<std::size_t>(in.tellg()));
    in.seekg(0);
    in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return bytes;
}

void WriteAll(const fs::path& path, std::span<const std::uint8_t> bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    // A failed open shows here too, because writing to a failed stream leaves it failed.
    if (!out) {
        std::fprintf(stderr, "cannot write %s\n", path.c_str());
        std::abort();
    }
}

std::string_view AsText(std::span<const std::uint8_t> bytes)
{
    return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

void Require(bool condition, const char* property)
{
    if (!condition) {
        std::fprintf(stderr, "property broken: %s\n", property);
        std::abort();
    }
}

std::span<const std::uint8_t> InputReader::Piece()
{
    std::size_t length = 0;
    if (m_rest.size() >= 2) {
        // Bytes 5, 1 give 5 + 256 = 261; with only 3 bytes left after them, the piece is 3 long.
        length = static_cast<std::size_t>(m_rest[0] | m_rest[1] << 8);
        m_rest = m_rest.subspan(2);
    } else {
        // A lone last byte is no length and is dropped.
        m_rest = {};
    }
    length = std::min(length, m_rest.size());
    const std::span<const std::uint8_t> piece = m_rest.first(length);
    m_rest = m_rest.subspan(length);
    return piece;
}

std::string InputReader::Text()
{
    const auto end = std::find(m_rest.begin(), m_rest.end(), std::uint8_t{0});
    std::string text(reinterpret_cast<const char*>(m_rest.data()),
                     static_cast<std::size_t>(std::distance(m_rest.begin(), end)));
    // "ab", NUL, "c" skips 3 bytes and leaves "c"; without a NUL, the bound stops the extra 1 from
    // passing the end.
    m_rest = m_rest.subspan(std::min(m_rest.size(), text.size() + 1));
    return text;
}

} // namespace tervale::fuzz
