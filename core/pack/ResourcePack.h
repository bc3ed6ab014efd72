#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace tervale::pack {

// The packed resource file ("data.kiv"): a directory at the start of the file,
// then the stored files' bytes one after another, unchanged.
//
//   offset 0   4 bytes   the directory's highest entry index (signed 32-bit, little-endian)
//   offset 4   281 bytes for each entry 0..upper bound, without padding
//   then       the stored files, each where its entry says
//
// An entry: the name (255 bytes, blank-padded; NUL bytes in an entry never
// named), the date added ("MM-DD-YYYY"), the time added ("HH:MM:SS"), the
// position of the first data byte counted from 1, and the data size. A size of
// 0 marks the entry as free. An upper bound of 0 means the file has no
// directory yet.

inline constexpr std::size_t HeaderSize = 4;
inline constexpr std::size_t EntrySize = 281;
inline constexpr std::size_t NameSize = 255;
inline constexpr std::size_t DateSize = 10;
inline constexpr std::size_t TimeSize = 8;
inline constexpr std::size_t DateOffset = NameSize;
inline constexpr std::size_t TimeOffset = DateOffset + DateSize;
inline constexpr std::size_t DataOffsetOffset = TimeOffset + TimeSize;
inline constexpr std::size_t DataSizeOffset = DataOffsetOffset + 4;
// The directory a new pack gets: entries 0..24.
inline constexpr std::int32_t DefaultUpperBound = 24;
// A full pack is rebuilt with this many more entries.
inline constexpr std::int32_t GrowBy = 5;
// The most entries a directory may have (about 18 MB of directory). Packs
// grown five entries at a time from 25 reach it exactly.
inline constexpr std::int32_t MaxEntries = 65535;
inline constexpr std::int32_t MaxUpperBound = MaxEntries - 1;
// The largest pack and the largest stored file taken on. A resource pack holds
// a few pictures; these bounds keep a hostile or mistaken one from making a
// run read, write or hold hundreds of megabytes. Anything larger is refused
// before a byte of it is read or written.
inline constexpr std::uint64_t MaxPackBytes = 256ull << 20;
inline constexpr std::uint64_t MaxEntryBytes = 64ull << 20;

// One directory entry as stored: the texts keep their stored bytes.
struct PackEntry {
    std::string FileName = std::string(pack::NameSize, '\0');
    std::string DateAdded = std::string(pack::DateSize, '\0');
    std::string TimeAdded = std::string(pack::TimeSize, '\0');
    std::int32_t DataOffset = 0; // file offset + 1; 0 in an unused entry
    std::int32_t DataSize = 0;   // 0 marks the entry as free

    bool IsFree() const { return DataSize == 0; }
    // The stored name as the directory reads it back: every NUL removed, then
    // every trailing blank.
    std::string Name() const;
};

// The local date and time an entry records.
struct PackDateTime {
    int Year = 2000;
    int Month = 1;
    int Day = 1;
    int Hour = 0;
    int Minute = 0;
    int Second = 0;
};

// A name followed by blanks up to the name field's 255 bytes.
std::string PadPackName(std::string_view name);
std::string FormatPackDate(const PackDateTime& when); // "MM-DD-YYYY"
std::string FormatPackTime(const PackDateTime& when); // "HH:MM:SS"

// Size of the header and directory of a pack with entries 0..upperBound.
std::uint64_t DirectorySize(std::int32_t upperBound);

std::int32_t ReadPackInt(std::span<const std::uint8_t> bytes, std::size_t offset);
void WritePackInt(std::span<std::uint8_t> bytes, std::size_t offset, std::int32_t value);

PackEntry DecodePackEntry(std::span<const std::uint8_t, pack::EntrySize> bytes);
void EncodePackEntry(const PackEntry& entry, std::span<std::uint8_t, pack::EntrySize> bytes);

// "WHAT is too large for a resource pack (N MiB)", N rounded up, so that a
// size just past a bound never reads as the bound itself.
std::string TooLargeText(const std::string& what, std::uint64_t size);

// Why a directory read from a file of fileSize bytes cannot be trusted, or
// nothing when every used entry's data lies inside the file, after the directory.
std::optional<std::string> FindDirectoryDamage(const std::vector<PackEntry>& entries, std::uint64_t fileSize);
// The first used entry that stores more than MaxEntryBytes; nothing when none does.
std::optional<std::size_t> FindOversizedEntry(const std::vector<PackEntry>& entries);

} // namespace tervale::pack
