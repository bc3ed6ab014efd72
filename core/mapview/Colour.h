/*
 * Packs red, green and blue levels into one colour word and takes them out again.
 */
#pragma once

#include <cstdint>

namespace tervale::mapview {

// A colour as one value: red + 256 × green + 65536 × blue.
using Colour = std::uint32_t;

// Each level must be 0..255, as nothing is masked: a red of 256 would read back as green 1.
constexpr Colour Rgb(std::uint32_t red, std::uint32_t green, std::uint32_t blue)
{
    return red | green << 8U | blue << 16U;
}
constexpr std::uint8_t Red(Colour colour)
{
    return static_cast<std::uint8_t>(colour & 0xFFU);
}
constexpr std::uint8_t Green(Colour colour)
{
    return static_cast<std::uint8_t>(colour >> 8U & 0xFFU);
}
constexpr std::uint8_t Blue(Colour colour)
{
    return static_cast<std::uint8_t>(colour >> 16U & 0xFFU);
}

} // namespace tervale::mapview
