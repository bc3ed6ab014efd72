/*
 * Translates between directory entries and their fixed 281-byte stored form, and checks a
 * directory that was read. Decoding keeps each text at its full stored width, NUL bytes included,
 * so encoding an unchanged entry gives the same bytes back. Numbers are assembled byte by byte,
 * which makes the format independent of the machine's byte order. The checks work on decoded
 * entries and report the first problem found, passing over free entries.
 */
#include "pack/ResourcePack.h"

#include <algorithm>
#include <cstdio>

#include "files/TextFile.h"

namespace tervale::pack {

namespace {

std::string TwoDigits(int value)
{
    char text[16];
    std::snprintf(text, sizeof text, "%02d", value);
    return text;
}

std::string StoredText(std::span<const std::uint8_t> bytes)
{
    return std::string(bytes.begin(), bytes.end());
}

// Writes text into a fixed-size field, cut or filled with NUL bytes to fit.
void PutField(std::span<std::uint8_t> field, const std::string& text)
{
    // Cleared first, so that a text shorter than the field leaves none of the old bytes behind it.
    std::fill(field.begin(), field.end(), std::uint8_t{0});
    std::copy_n(text.begin(), std::min(text.size(), field.size()), field.begin());
}

} // namespace

std::string PackEntry::Name() const
{
    return files::StripNul(FileName);
}

std::string PadPackName(std::string_view name)
{
    // A longer name is cut to its first 255 bytes; the resize then only adds blanks.
    std::string padded(name.substr(0, pack::NameSize));
    padded.resize(pack::NameSize, ' ');
    return padded;
}

std::string FormatPackDate(const PackDateTime& when)
{
    char year[16];
    std::snprintf(year, sizeof year, "%04d", when.Year);
    return TwoDigits(when.Month) + "-" + TwoDigits(when.Day) + "-" + year;
}

std::string FormatPackTime(const PackDateTime& when)
{
    return TwoDigits(when.Hour) + ":" + TwoDigits(when.Minute) + ":" + TwoDigits(when.Second);
}

std::uint64_t DirectorySize(std::int32_t upperBound)
{
    // Widened to 64 bits before the addition, so even the highest 32-bit bound does not overflow.
    // Upper bound 24 gives 4 + 281 * 25 = 7029.
    return pack::HeaderSize + pack::EntrySize * (static_cast<std::uint64_t>(upperBound) + 1);
}

std::int32_t ReadPackInt(std::span<const std::uint8_t> bytes, std::size_t offset)
{
    std::uint32_t value = 0;
    for (std::size_t i = 0; i < 4; ++i) {
        // Lowest byte first: 18 00 00 00 in hex reads as 24. The cast before the shift keeps a
        // high top byte out of a signed int's sign bit. The caller must provide four bytes from
        // offset on.
        value |= static_cast<std::uint32_t>(bytes[offset + i]) << (8 * i);
    }
    return static_cast<std::int32_t>(value);
}

void WritePackInt(std::span<std::uint8_t> bytes, std::size_t offset, std::int32_t value)
{
    // Shifting the unsigned form gives the two's complement bytes of a negative value too: -1 is
    // stored as four FF bytes.
    const auto bits = static_cast<std::uint32_t>(value);
    for (std::size_t i = 0; i < 4; ++i) {
        bytes[offset + i] = static_cast<std::uint8_t>((bits >> (8 * i)) & 0xFFU);
    }
}

PackEntry DecodePackEntry(std::span<const std::uint8_t, pack::EntrySize> bytes)
{
    PackEntry entry;
    entry.FileName = StoredText(bytes.subspan(0, pack::NameSize));
    entry.DateAdded = StoredText(bytes.subspan(pack::DateOffset, pack::DateSize));
    entry.TimeAdded = StoredText(bytes.subspan(pack::TimeOffset, pack::TimeSize));
    entry.DataOffset = ReadPackInt(bytes, pack::DataOffsetOffset);
    entry.DataSize = ReadPackInt(bytes, pack::DataSizeOffset);
    return entry;
}

void EncodePackEntry(const PackEntry& entry, std::span<std::uint8_t, pack::EntrySize> bytes)
{
    PutField(bytes.subspan(0, pack::NameSize), entry.FileName);
    PutField(bytes.subspan(pack::DateOffset, pack::DateSize), entry.DateAdded);
    PutField(bytes.subspan(pack::TimeOffset, pack::TimeSize), entry.TimeAdded);
    WritePackInt(bytes, pack::DataOffsetOffset, entry.DataOffset);
    WritePackInt(bytes, pack::DataSizeOffset, entry.DataSize);
}

std::string TooLargeText(const std::string& what, std::uint64_t size)
{
    constexpr std::uint64_t MiB = 1 << 20;
    // One byte over 256 MiB reads as 257 MiB.
    return what + " is too large for a resource pack (" + std::to_string((size + MiB - 1) / MiB) + " MiB)";
}

std::optional<std::string> FindDirectoryDamage(const std::vector<PackEntry>& entries, std::uint64_t fileSize)
{
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const PackEntry& entry = entries[i];
        if (entry.IsFree()) {
            continue;
        }
        const std::string which = "entry " + std::to_string(i);
        // Tested before the casts below, which would turn a negative size into a huge unsigned
        // one.
        if (entry.DataSize < 0) {
            return which + " has a negative size";
        }
        // DataOffset counts from 1, so the data ends at DataOffset - 1 + DataSize: 100 bytes at
        // 7030 need a file of at least 7129. In 64 bits the sum of two 32-bit values cannot wrap.
        if (entry.DataOffset < 1 ||
            static_cast<std::uint64_t>(entry.DataOffset) - 1 + static_cast<std::uint64_t>(entry.DataSize) > fileSize) {
            return which + " points outside the file";
        }
        // Data inside the directory would be overwritten by the next change.
        if (static_cast<std::uint64_t>(entry.DataOffset) - 1 < pack::HeaderSize + entries.size() * pack::EntrySize) {
            return which + " points into the directory";
        }
    }
    return std::nullopt;
}

std::optional<std::size_t> FindOversizedEntry(const std::vector<PackEntry>& entries)
{
    const auto found = std::find_if(entries.begin(), entries.end(), [](const PackEntry& entry) {
        // The sign test comes first, as a negative size would look enormous once cast. Exactly
        // MaxEntryBytes is still accepted.
        return entry.DataSize > 0 && static_cast<std::uint64_t>(entry.DataSize) > pack::MaxEntryBytes;
    });
    if (found == entries.end()) {
        return std::nullopt;
    }
    return static_cast<std::size_t>(found - entries.begin());
}

} // namespace tervale::pack
