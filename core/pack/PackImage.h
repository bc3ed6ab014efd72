#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "pack/ResourcePack.h"

namespace tervale::pack {

// A whole pack held in memory: its directory, and every byte of the file, the
// directory's own bytes included. A quick way to make small packs, as the
// benchmarks do; the file engine itself never holds a pack whole.
struct PackImage {
    std::int32_t upperBound = 0;
    std::vector<PackEntry> entries;
    std::vector<std::uint8_t> bytes;
};

// A pack of free entries 0..upperBound, never named: names, dates and times NUL.
PackImage EmptyPack(std::int32_t upperBound);

// Puts a file in the lowest free entry, which the caller has made sure of,
// and its bytes at the end of the pack, which stays within 2 GiB.
void StoreFile(PackImage& image, const std::string& name, std::span<const std::uint8_t> data, const PackDateTime& when);

// Writes the directory into the first bytes of the image, every name padded
// with blanks as each addition leaves it.
void WriteDirectory(PackImage& image);

} // namespace tervale::pack
