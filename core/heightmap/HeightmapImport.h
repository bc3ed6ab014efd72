#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "level/HeightMap.h"

namespace tervale::heightmap {

// How a heightmap file stores its samples: a PNG, or (the layout terrain tools
// call .r16) N × N little-endian unsigned 16-bit words, rows from the top.
enum class HeightmapFormat { Png, Raw };

// Raw for a name ending in .r16 or .raw (any case), else PNG.
HeightmapFormat FormatFromName(const std::filesystem::path& file);

// The largest picture read: each side at most this many pixels, and the
// decoded samples (all channels, at their depth) at most this many bytes.
constexpr int MaxPictureSide = 16384;
constexpr std::uint64_t MaxPictureBytes = std::uint64_t{256} << 20U;

constexpr int DefaultMaxHeight = level::HeightMap::MaxHeight;

// What was read from a heightmap file, ready to replace a level's heights.
struct ImportedHeights {
    bool ok = false;
    std::string error; // names the file and the reason when not ok

    int Width = 0;
    int Height = 0;
    int Bits = 0;        // bits per sample as stored
    bool Colour = false; // read as its luminance
    bool Raw = false;    // a raw file rather than a PNG
    bool Resampled = false;
    std::vector<std::int16_t> Heights; // 128 × 128 in the height map's order
};

// Reads a heightmap of any size: greyscale (with or without alpha) at any
// depth, or colour as its Rec. 709 luminance, alpha ignored; palette pictures
// are refused. A sample v of maximum m becomes the height round(v × H / m), H
// being maxHeight (1..1024); a picture that is not 128 × 128 is resampled first.
ImportedHeights ReadHeightmap(const std::filesystem::path& file, HeightmapFormat format,
                              int maxHeight = DefaultMaxHeight);

// Replaces every height of the map with the ones read.
void ApplyHeights(const ImportedHeights& imported, level::HeightMap& map);

// "Imported heights from NAME (W × H, 16-bit[ raw][, colour][, resampled])".
std::string DescribeImport(const std::filesystem::path& file, const ImportedHeights& imported);

} // namespace tervale::heightmap
