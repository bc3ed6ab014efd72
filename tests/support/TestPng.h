#pragma once

#include <cstdint>
#include <functional>
#include <vector>

namespace tervale::test {

// The colour types a test picture can have, as PNG numbers them.
enum class PngKind { Grey = 0, Colour = 2, Palette = 3, GreyAlpha = 4, ColourAlpha = 6 };

// Encodes a PNG with libpng directly, independent of Tervale's own writer:
// sample(x, y, channel) gives each stored sample (a palette index for a
// palette picture, whose palette is a grey ramp).
std::vector<std::uint8_t> MakePng(int width, int height, PngKind kind, int bits,
                                  const std::function<unsigned(int x, int y, int channel)>& sample,
                                  bool interlaced = false);

// The samples of an 8- or 16-bit greyscale PNG as libpng reads them, row by row.
std::vector<std::uint16_t> ReadGreyPng(const std::vector<std::uint8_t>& png, int& width, int& height, int& bits);

// A PNG chunk's check value, for building damaged files by hand.
std::uint32_t PngCrc(const std::uint8_t* bytes, std::size_t size);

} // namespace tervale::test
