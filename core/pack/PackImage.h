#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "pack/ResourcePack.h"

namespace tervale::pack {

// Where the date and time of an addition come from; tests give a fixed clock.
using PackClock = std::function<PackDateTime()>;

// A whole pack held in memory while it is changed: its directory, and every
// byte of the file, the directory's own bytes included.
struct PackImage {
    std::int32_t upperBound = 0;
    std::vector<PackEntry> entries;
    std::vector<std::uint8_t> bytes;

    std::size_t UsedEntries() const;
    bool HasFreeEntry() const { return UsedEntries() < entries.size(); }
};

// A pack of free entries 0..upperBound, never named: names, dates and times NUL.
PackImage EmptyPack(std::int32_t upperBound);

// Puts a file in the lowest free entry, which the caller has made sure of,
// and its bytes at the end of the pack.
void StoreFile(PackImage& image, const std::string& name, std::span<const std::uint8_t> data, const PackDateTime& when);

// Every used entry of image in a new pack of entries 0..upperBound, ascending
// by name without regard to case, each with its own bytes and added anew at
// the time when. The order of names that are equal without regard to case is
// the one the editor's exchange sort gives over the whole directory. Entries
// with an empty name and entries that share a name are kept like any other.
// upperBound must leave room for every used entry.
PackImage RebuiltPack(const PackImage& image, std::int32_t upperBound, const PackDateTime& when);

// The first used entry of before that after does not hold under the same name
// with the same bytes, as a text naming it; nothing when every one is there.
std::optional<std::string> FindLostEntry(const PackImage& before, const PackImage& after);

// Writes the directory into the first bytes of the image, every name padded
// with blanks as each addition leaves it.
void WriteDirectory(PackImage& image);

} // namespace tervale::pack
