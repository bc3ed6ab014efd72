#pragma once

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <vector>

#include "heightmap/HeightmapImport.h"
#include "level/HeightMap.h"

namespace tervale::heightmap {

// The height map as 128 × 128 samples of the given depth (8 or 16 bits), the
// sample in column x − 1, row y − 1 holding height (x, y): round(h × m / 1024)
// for the depth's maximum m, h held in 0..1024 first.
std::vector<std::uint16_t> HeightSamples(const level::HeightMap& map, int bits);

// The bytes of a heightmap file: a greyscale PNG of the given depth, or the
// 16-bit samples as little-endian words (bits is then ignored). Empty when the
// PNG cannot be encoded.
std::vector<std::uint8_t> EncodeHeightmap(const level::HeightMap& map, HeightmapFormat format, int bits = 16);

} // namespace tervale::heightmap
