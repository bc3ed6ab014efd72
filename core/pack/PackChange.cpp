#include "pack/PackChange.h"

#include <algorithm>
#include <string_view>

#include "files/TextFile.h"
#include "pack/PackStream.h"
#include "shell/ExchangeOrder.h"

namespace tervale::pack {

namespace {

// The old entry that entry slot of the new directory starts from, or none for
// the added file and for a free entry of a rebuilt directory.
std::optional<std::size_t> SourceOf(const PackChange& change, std::size_t slot)
{
    if (change.added && slot == change.added->slot) {
        return std::nullopt;
    }
    if (!change.rebuilt) {
        return slot;
    }
    if (slot < change.moved.size()) {
        return change.moved[slot].from;
    }
    return std::nullopt;
}

// Turns entry, as taken from the old directory, into entry slot of the new one.
void Renew(PackEntry& entry, const PackChange& change, std::size_t slot)
{
    if (change.added && slot == change.added->slot) {
        entry.FileName = change.added->name;
        entry.DateAdded = change.date;
        entry.TimeAdded = change.time;
        // Positions and sizes fit in 32 bits in a pack within MaxPackBytes.
        entry.DataOffset = static_cast<std::int32_t>(change.added->offset);
        entry.DataSize = static_cast<std::int32_t>(change.added->size);
    } else if (change.rebuilt && slot < change.moved.size()) {
        entry.DateAdded = change.date;
        entry.TimeAdded = change.time;
        entry.DataOffset = static_cast<std::int32_t>(change.moved[slot].offset);
    }
    entry.FileName = PadPackName(entry.Name());
}

} // namespace

std::vector<std::size_t> RebuildOrder(const std::vector<PackEntry>& entries)
{
    // Every key in one buffer, reserved whole: a directory of 65535 long names
    // then takes one block of at most 16 MiB, not a string per entry.
    std::size_t total = 0;
    for (const PackEntry& entry : entries) {
        total += entry.Name().size();
    }
    std::string text;
    text.reserve(total);
    std::vector<std::string_view> keys;
    keys.reserve(entries.size());
    for (const PackEntry& entry : entries) {
        const std::size_t start = text.size();
        text += files::LowerCase(entry.Name());
        keys.emplace_back(text.data() + start, text.size() - start);
    }
    std::vector<std::size_t> order = shell::ExchangeOrder(keys);
    std::erase_if(order, [&entries](std::size_t index) { return entries[index].IsFree(); });
    return order;
}

PackChange KeepingPlaces(std::int32_t upperBound, std::uint64_t size, const PackDateTime& when)
{
    PackChange change;
    change.upperBound = upperBound;
    change.date = FormatPackDate(when);
    change.time = FormatPackTime(when);
    change.size = size;
    return change;
}

PackChange Rebuilding(const std::vector<PackEntry>& entries, std::int32_t upperBound, const PackDateTime& when)
{
    PackChange change = KeepingPlaces(upperBound, DirectorySize(upperBound), when);
    change.rebuilt = true;
    const std::vector<std::size_t> order = RebuildOrder(entries);
    change.moved.reserve(order.size());
    for (const std::size_t from : order) {
        change.moved.push_back({from, change.size + 1});
        change.size += static_cast<std::uint64_t>(entries[from].DataSize);
    }
    return change;
}

void AddFileTo(PackChange& change, const std::vector<PackEntry>& entries, AddedFile file)
{
    file.slot = change.moved.size();
    if (!change.rebuilt) {
        file.slot = static_cast<std::size_t>(
            std::find_if(entries.begin(), entries.end(), [](const PackEntry& entry) { return entry.IsFree(); }) -
            entries.begin());
    }
    file.offset = change.size + 1;
    change.size += file.size;
    change.added = std::move(file);
}

PackEntry EntryAfter(const PackChange& change, const std::vector<PackEntry>& entries, std::size_t slot)
{
    const std::optional<std::size_t> source = SourceOf(change, slot);
    PackEntry entry = source ? entries[*source] : PackEntry{};
    Renew(entry, change, slot);
    return entry;
}

std::vector<PackEntry> DirectoryAfter(const PackChange& change, std::vector<PackEntry> entries)
{
    if (!change.rebuilt) {
        for (std::size_t slot = 0; slot < entries.size(); ++slot) {
            Renew(entries[slot], change, slot);
        }
        return entries;
    }
    // Each old entry is moved, not copied, so that two directories are never
    // held at once.
    std::vector<PackEntry> after;
    after.reserve(static_cast<std::size_t>(change.upperBound) + 1);
    for (std::size_t slot = 0; slot < after.capacity(); ++slot) {
        const std::optional<std::size_t> source = SourceOf(change, slot);
        after.push_back(source ? std::move(entries[*source]) : PackEntry{});
        Renew(after.back(), change, slot);
    }
    return after;
}

std::optional<std::string> FindLostEntry(const PackChange& change, const std::vector<PackEntry>& entries, int oldFd,
                                         int newFd)
{
    // Each old entry counts as kept once the new directory, as read back from
    // the written file, lists it with the same name, size and bytes.
    std::vector<bool> kept(entries.size(), false);
    std::uint8_t header[pack::HeaderSize];
    if (ReadExactly(newFd, header, pack::HeaderSize, 0).empty() && ReadPackInt(header, 0) == change.upperBound) {
        ReadEntries(newFd, change.upperBound, [&](std::size_t slot, PackEntry&& written) {
            if (slot >= change.moved.size()) {
                return;
            }
            const std::size_t from = change.moved[slot].from;
            const PackEntry& old = entries[from];
            kept[from] = kept[from] ||
                         (written.Name() == old.Name() && written.DataSize == old.DataSize && written.DataOffset >= 1 &&
                          SameBytes(oldFd, static_cast<std::uint64_t>(old.DataOffset) - 1, newFd,
                                    static_cast<std::uint64_t>(written.DataOffset) - 1,
                                    static_cast<std::uint64_t>(old.DataSize)));
        });
    }
    for (std::size_t i = 0; i < entries.size(); ++i) {
        if (!entries[i].IsFree() && !kept[i]) {
            return "entry " + std::to_string(i) + " (\"" + entries[i].Name() + "\", " +
                   std::to_string(entries[i].DataSize) + " bytes)";
        }
    }
    return std::nullopt;
}

} // namespace tervale::pack
