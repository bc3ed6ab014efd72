#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "level/LevelHeader.h"

// The level's .HDR file. The editor owns the eight bytes at 88..95 and leaves
// every other byte of the file as it is:
//   88 player count, 89..91 script numbers of Red, Yellow, Green,
//   92..95 alliance masks of Blue, Red, Yellow, Green.
namespace tervale::level::hdr {

inline constexpr std::size_t PlayerCountOffset = 88;
inline constexpr std::size_t ScriptsOffset = 89;
inline constexpr std::size_t MasksOffset = 92;
inline constexpr std::size_t OwnedSize = 8;
inline constexpr std::size_t EndOffset = PlayerCountOffset + OwnedSize;

// Puts the bytes 89..95 of a file into the header: the three script texts, then
// each alliance byte with its check-box reactions. The bytes pass through one
// variable that starts at 0, so a byte past the end of the file repeats the
// last byte that was there.
void ReadHeader(std::span<const std::uint8_t> file, LevelHeader& header);

// A text that cannot be saved: which control holds it and why.
struct TextProblem {
    std::string control;
    std::string description;
    std::string text;
};

// The eight bytes a save writes at offset 88, or the first text that cannot be
// converted: script texts must be numbers as a whole, mask texts start with a
// number; both must round (halves to even) into 0..255.
struct EncodedHeader {
    std::array<std::uint8_t, OwnedSize> bytes{};
    std::optional<TextProblem> problem;
};
EncodedHeader EncodeHeader(const LevelHeader& header, std::uint8_t playerCount);

} // namespace tervale::level::hdr
