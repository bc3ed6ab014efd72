/*
 * Builds a small pack entirely in memory. EmptyPack lays out a zeroed directory area, StoreFile
 * fills an entry and appends its data behind that area, and WriteDirectory encodes the entries
 * into it. StoreFile leaves the directory bytes untouched, so WriteDirectory has to follow the
 * last one.
 */
#include "pack/PackImage.h"

#include <algorithm>

namespace tervale::pack {

PackImage EmptyPack(std::int32_t upperBound)
{
    PackImage image;
    image.upperBound = upperBound;
    image.entries.resize(static_cast<std::size_t>(upperBound) + 1);
    // Entries never named are all NUL bytes and zeros.
    image.bytes.assign(DirectorySize(upperBound), 0);
    WritePackInt(image.bytes, 0, upperBound);
    return image;
}

void StoreFile(PackImage& image, const std::string& name, std::span<const std::uint8_t> data, const PackDateTime& when)
{
    PackEntry& entry =
        *std::find_if(image.entries.begin(), image.entries.end(), [](const PackEntry& e) { return e.IsFree(); });
    entry.FileName = name;
    entry.DateAdded = FormatPackDate(when);
    entry.TimeAdded = FormatPackTime(when);
    // Taken before the insert and counted from 1: with upper bound 24 the directory takes 7029
    // bytes, so the first file gets 7030.
    entry.DataOffset = static_cast<std::int32_t>(image.bytes.size() + 1);
    entry.DataSize = static_cast<std::int32_t>(data.size());
    image.bytes.insert(image.bytes.end(), data.begin(), data.end());
}

void WriteDirectory(PackImage& image)
{
    for (PackEntry& entry : image.entries) {
        entry.FileName = PadPackName(entry.Name());
    }
    WritePackInt(image.bytes, 0, image.upperBound);
    for (std::size_t i = 0; i < image.entries.size(); ++i) {
        EncodePackEntry(image.entries[i],
                        std::span<std::uint8_t, pack::EntrySize>(
                            image.bytes.data() + pack::HeaderSize + i * pack::EntrySize, pack::EntrySize));
    }
}

} // namespace tervale::pack
