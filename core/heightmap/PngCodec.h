#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace tervale::heightmap {

// Encodes 24-bit RGB rows as a PNG file's bytes; empty when libpng fails.
std::vector<std::uint8_t> EncodeRgbPng(std::span<const std::uint8_t> rgb, int width, int height);

// Encodes greyscale samples, row by row from the top left, as an 8- or 16-bit
// greyscale PNG; each sample must fit the depth. Empty when libpng fails.
std::vector<std::uint8_t> EncodeGreyPng(std::span<const std::uint16_t> samples, int width, int height, int bits);

} // namespace tervale::heightmap
