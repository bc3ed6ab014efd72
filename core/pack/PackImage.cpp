#include "pack/PackImage.h"

#include <algorithm>
#include <cstring>
#include <string_view>

#include "files/TextFile.h"
#include "shell/ExchangeOrder.h"

namespace tervale::pack {

namespace {

std::span<const std::uint8_t> DataOf(const PackImage& image, const PackEntry& entry)
{
    return std::span<const std::uint8_t>(image.bytes)
        .subspan(static_cast<std::size_t>(entry.DataOffset) - 1, static_cast<std::size_t>(entry.DataSize));
}

void FillEntry(PackImage& image, PackEntry& entry, const std::string& name, std::span<const std::uint8_t> data,
               const std::string& date, const std::string& time)
{
    entry.FileName = name;
    entry.DateAdded = date;
    entry.TimeAdded = time;
    // The caller keeps the pack within 2 GiB, so both fit.
    entry.DataOffset = static_cast<std::int32_t>(image.bytes.size() + 1);
    entry.DataSize = static_cast<std::int32_t>(data.size());
    image.bytes.insert(image.bytes.end(), data.begin(), data.end());
}

// A used entry as the rebuild check sees it: its name and its bytes.
struct Stored {
    std::string name;
    std::span<const std::uint8_t> bytes;
    std::size_t index;
};

// Name first, then length, then the bytes themselves.
bool StoredBefore(const Stored& a, const Stored& b)
{
    if (const int names = a.name.compare(b.name); names != 0) {
        return names < 0;
    }
    if (a.bytes.size() != b.bytes.size()) {
        return a.bytes.size() < b.bytes.size();
    }
    return std::memcmp(a.bytes.data(), b.bytes.data(), a.bytes.size()) < 0;
}

std::vector<Stored> SortedStored(const PackImage& image)
{
    std::vector<Stored> stored;
    for (std::size_t i = 0; i < image.entries.size(); ++i) {
        const PackEntry& entry = image.entries[i];
        if (!entry.IsFree()) {
            stored.push_back({entry.Name(), DataOf(image, entry), i});
        }
    }
    std::sort(stored.begin(), stored.end(), StoredBefore);
    return stored;
}

} // namespace

std::size_t PackImage::UsedEntries() const
{
    return static_cast<std::size_t>(
        std::count_if(entries.begin(), entries.end(), [](const PackEntry& entry) { return !entry.IsFree(); }));
}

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
    const auto slot =
        std::find_if(image.entries.begin(), image.entries.end(), [](const PackEntry& e) { return e.IsFree(); });
    FillEntry(image, *slot, name, data, FormatPackDate(when), FormatPackTime(when));
}

PackImage RebuiltPack(const PackImage& image, std::int32_t upperBound, const PackDateTime& when)
{
    std::vector<std::string> names;
    std::vector<std::string> keys;
    names.reserve(image.entries.size());
    keys.reserve(image.entries.size());
    for (const PackEntry& entry : image.entries) {
        names.push_back(entry.Name());
        keys.push_back(files::LowerCase(names.back()));
    }
    const std::vector<std::string_view> views(keys.begin(), keys.end());
    const std::vector<std::size_t> order = shell::ExchangeOrder(views);

    PackImage rebuilt = EmptyPack(upperBound);
    std::size_t total = rebuilt.bytes.size();
    for (const PackEntry& entry : image.entries) {
        total += entry.IsFree() ? 0 : static_cast<std::size_t>(entry.DataSize);
    }
    rebuilt.bytes.reserve(total);
    // The files fill the new directory from its first entry on, one each.
    const std::string date = FormatPackDate(when);
    const std::string time = FormatPackTime(when);
    auto slot = rebuilt.entries.begin();
    for (const std::size_t index : order) {
        const PackEntry& entry = image.entries[index];
        if (!entry.IsFree()) {
            FillEntry(rebuilt, *slot++, names[index], DataOf(image, entry), date, time);
        }
    }
    return rebuilt;
}

std::optional<std::string> FindLostEntry(const PackImage& before, const PackImage& after)
{
    const std::vector<Stored> had = SortedStored(before);
    const std::vector<Stored> has = SortedStored(after);
    // Walk both sorted lists; each old entry must be matched by one of its own.
    auto next = has.begin();
    for (const Stored& old : had) {
        next = std::lower_bound(next, has.end(), old, StoredBefore);
        if (next == has.end() || StoredBefore(old, *next)) {
            return "entry " + std::to_string(old.index) + " (\"" + old.name + "\", " +
                   std::to_string(old.bytes.size()) + " bytes)";
        }
        ++next;
    }
    return std::nullopt;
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
