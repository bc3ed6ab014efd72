#pragma once

// Packs read and made byte by byte, independent of the reader under test.

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

namespace tervale::test {

using Bytes = std::vector<std::uint8_t>;

inline std::int32_t Int32At(const Bytes& bytes, std::size_t offset)
{
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(bytes.at(offset)) |
                                     static_cast<std::uint32_t>(bytes.at(offset + 1)) << 8 |
                                     static_cast<std::uint32_t>(bytes.at(offset + 2)) << 16 |
                                     static_cast<std::uint32_t>(bytes.at(offset + 3)) << 24);
}

inline void PutInt32(Bytes& bytes, std::size_t offset, std::int32_t value)
{
    for (std::size_t i = 0; i < 4; ++i) {
        bytes[offset + i] = static_cast<std::uint8_t>(static_cast<std::uint32_t>(value) >> (8 * i));
    }
}

struct RawEntry {
    std::string name; // all 255 bytes
    std::string date;
    std::string time;
    std::int32_t offset;
    std::int32_t size;
};

inline RawEntry EntryAt(const Bytes& pack, std::size_t index)
{
    const std::size_t at = 4 + 281 * index;
    const auto text = [&](std::size_t from, std::size_t length) {
        return std::string(pack.begin() + static_cast<std::ptrdiff_t>(at + from),
                           pack.begin() + static_cast<std::ptrdiff_t>(at + from + length));
    };
    return {text(0, 255), text(255, 10), text(265, 8), Int32At(pack, at + 273), Int32At(pack, at + 277)};
}

inline Bytes DataOf(const Bytes& pack, const RawEntry& entry)
{
    const auto from = pack.begin() + entry.offset - 1;
    return {from, from + entry.size};
}

inline std::string Padded(const std::string& name)
{
    return name + std::string(255 - name.size(), ' ');
}

// A pack built by hand: entries given as (stored name bytes, offset, size),
// followed by data bytes.
inline Bytes HandMadePack(std::int32_t upperBound, const std::vector<RawEntry>& entries, const Bytes& data)
{
    Bytes pack(4 + 281 * static_cast<std::size_t>(upperBound + 1), 0);
    PutInt32(pack, 0, upperBound);
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const std::size_t at = 4 + 281 * i;
        std::copy(entries[i].name.begin(), entries[i].name.end(), pack.begin() + static_cast<std::ptrdiff_t>(at));
        PutInt32(pack, at + 273, entries[i].offset);
        PutInt32(pack, at + 277, entries[i].size);
    }
    pack.insert(pack.end(), data.begin(), data.end());
    return pack;
}

// A pack of the given stored files, one after another behind a directory of
// entries 0..upperBound; the entries past the files are free.
inline Bytes PackOf(std::int32_t upperBound, const std::vector<std::pair<std::string, Bytes>>& files)
{
    std::vector<RawEntry> entries;
    Bytes data;
    auto next = static_cast<std::int32_t>(4 + 281 * static_cast<std::size_t>(upperBound + 1) + 1);
    for (const auto& [name, bytes] : files) {
        entries.push_back({Padded(name), "", "", next, static_cast<std::int32_t>(bytes.size())});
        data.insert(data.end(), bytes.begin(), bytes.end());
        next += static_cast<std::int32_t>(bytes.size());
    }
    return HandMadePack(upperBound, entries, data);
}

// An upper bound followed by extra zero bytes.
inline Bytes HeaderOnly(std::int32_t upperBound, std::size_t extra)
{
    Bytes pack(4 + extra, 0);
    PutInt32(pack, 0, upperBound);
    return pack;
}

} // namespace tervale::test
