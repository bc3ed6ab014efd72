/*
 * Translates between the bytes of a .DAT file and the height map and object table. The readers
 * accept input of any length and fill in what is missing, while the writers need a full-size
 * buffer and change just their own two blocks. A caller that wants the other bytes kept must
 * therefore put the old content into the buffer first, as SaveLevel does.
 */
#include "level/DatFormat.h"

#include <algorithm>
#include <array>

namespace tervale::level::dat {
namespace {

std::uint8_t ByteAt(std::span<const std::uint8_t> file, std::size_t offset)
{
    return offset < file.size() ? file[offset] : std::uint8_t{0};
}

} // namespace

void ReadHeights(std::span<const std::uint8_t> file, HeightMap& map)
{
    for (int x = 1; x <= HeightMap::Size; ++x) {
        for (int y = 1; y <= HeightMap::Size; ++y) {
            // File order and memory order differ: Heights(2, 1) is at byte 256 of the file but is
            // cell 1 in memory.
            const std::size_t offset = HeightOffset(x, y);
            // The low byte comes first, so 0x2C 0x01 gives 300. Going through the unsigned type
            // keeps the bit pattern, so 0xFF 0xFF becomes -1.
            const auto value = static_cast<std::uint16_t>(ByteAt(file, offset) | ByteAt(file, offset + 1) << 8);
            map.Heights(x, y) = static_cast<std::int16_t>(value);
        }
    }
}

void ReadObjects(std::span<const std::uint8_t> file, ObjectTable& objects)
{
    objects.Clear();
    // Without this return, the subtraction below would wrap around for a shorter file and subspan
    // would start past its end.
    if (file.size() <= ObjectsOffset) {
        return;
    }
    const std::span<const std::uint8_t> block =
        file.subspan(ObjectsOffset, std::min(ObjectsSize, file.size() - ObjectsOffset));
    for (int slot = 1; slot <= ObjectTable::SlotCount; ++slot) {
        const std::size_t start = static_cast<std::size_t>(slot - 1) * ObjectRecord::FileSize;
        if (start >= block.size()) {
            break;
        }
        // Starts as zeros so that a cut-off record decodes with 0 in its missing bytes. A file of
        // 82100 bytes has 113 bytes of records: slots 1 and 2 are whole, slot 3 gets 3 bytes and
        // 52 zeros, and slot 4 ends the loop.
        std::array<std::uint8_t, ObjectRecord::FileSize> bytes{};
        const std::size_t available = std::min(ObjectRecord::FileSize, block.size() - start);
        std::copy_n(block.begin() + static_cast<std::ptrdiff_t>(start), available, bytes.begin());
        objects.Record(slot) = ObjectRecord::Decode(bytes);
    }
}

void WriteHeights(const HeightMap& map, std::span<std::uint8_t, FileSize> file)
{
    for (int x = 1; x <= HeightMap::Size; ++x) {
        for (int y = 1; y <= HeightMap::Size; ++y) {
            const auto value = static_cast<std::uint16_t>(map.Heights(x, y));
            const std::size_t offset = HeightOffset(x, y);
            file[offset] = static_cast<std::uint8_t>(value & 0xFFU);
            file[offset + 1] = static_cast<std::uint8_t>(value >> 8U);
        }
    }
}

void WriteObjects(const ObjectTable& objects, std::span<std::uint8_t, FileSize> file)
{
    for (int slot = 1; slot <= ObjectTable::SlotCount; ++slot) {
        // Slot 1000 starts at 136932 and ends just before 136987, where the bytes carried over
        // begin again.
        const std::size_t offset = ObjectsOffset + static_cast<std::size_t>(slot - 1) * ObjectRecord::FileSize;
        objects.Record(slot).Encode(file.subspan(offset).first<ObjectRecord::FileSize>());
    }
}

} // namespace tervale::level::dat
