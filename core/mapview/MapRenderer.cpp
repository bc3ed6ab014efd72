#include "mapview/MapRenderer.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>

#include "shell/VectorClones.h"

#include "mapview/MapImage.h"
#include "mapview/MarkerPainter.h"
#include "mapview/TerrainPass.h"

// The vector code below never crosses this file: the note that a 32-byte
// vector value would be passed differently with AVX does not apply.
#pragma GCC diagnostic ignored "-Wpsabi"

namespace tervale::mapview {
namespace {

using level::HeightMap;
constexpr int CellPixels = 4;
constexpr int Size = HeightMap::Size;

// Calls visit(x) for each cell of row y (0-based) that carries the flag.
template <typename Visit>
void ForEachFlaggedCell(const TerrainPaint& paint, int y, std::uint8_t flag, Visit visit)
{
    const std::uint8_t* flags = paint.flags.data() + static_cast<std::size_t>(y) * Size;
    const std::uint64_t bits = 0x0101010101010101ULL * flag;
    for (int chunk = 0; chunk < Size; chunk += 8) {
        std::uint64_t word = 0;
        std::memcpy(&word, flags + chunk, sizeof word);
        for (word &= bits; word != 0; word &= word - 1) {
            visit(chunk + std::countr_zero(word) / 8);
        }
    }
}

Colour CellColour(const TerrainPaint& paint, const std::int32_t* colours, std::size_t i)
{
    return (paint.flags[i] & TerrainPaint::Water) != 0 ? Rgb(0, 0, paint.shade[i]) : static_cast<Colour>(colours[i]);
}

void PaintTerrain(const TerrainPaint& paint, const std::int32_t* colours, DrawingSurface& surface)
{
    for (int r = 0; r < paint.rowCount; ++r) {
        const int y = paint.rows[static_cast<std::size_t>(r)];
        ForEachFlaggedCell(paint, y, TerrainPaint::Dirty, [&](int x) {
            surface.FillRect(x * CellPixels, y * CellPixels, CellPixels, CellPixels,
                             CellColour(paint, colours, static_cast<std::size_t>(y * Size + x)));
        });
    }
}

// Writes the 12 bytes of four pixels of one colour.
void PutCellRow(std::uint8_t* target, Colour colour)
{
    const std::uint64_t rgb = colour & 0xFFFFFFU;
    const std::uint64_t first = rgb | rgb << 24U | (rgb & 0xFFFFU) << 48U;
    const auto second = static_cast<std::uint32_t>(rgb >> 16U | rgb << 8U);
    std::memcpy(target, &first, sizeof first);
    std::memcpy(target + 8, &second, sizeof second);
}

using Bytes16 = std::uint8_t __attribute__((vector_size(16)));
using Bytes32 = std::uint8_t __attribute__((vector_size(32)));
using Bytes8 = std::uint8_t __attribute__((vector_size(8)));
using Words8 = std::int32_t __attribute__((vector_size(32)));

// The bytes of a vector picked by a mask. Clang lacks GCC's builtin; only the
// fuzz builds use clang, and they need not be fast.
[[gnu::always_inline]] inline Bytes32 ShuffleBytes(Bytes32 bytes, Bytes32 mask)
{
#if defined(__clang__)
    Bytes32 out{};
    for (int i = 0; i < 32; ++i) {
        out[i] = bytes[mask[i] & 31U];
    }
    return out;
#else
    return __builtin_shuffle(bytes, mask);
#endif
}

// Paints a whole row of cells, four cells at a time: their four colours (four
// bytes each, red first) are spread into the 48 bytes of the cells' pixels,
// which are then stored into the four pixel rows of the cells.
TERVALE_VECTOR_CLONES void PaintFullRow(std::uint8_t* top, const std::int32_t* colours, const std::uint8_t* flags,
                                        const std::uint8_t* shades)
{
    // Byte indices into a 32-byte vector; each half picks only from its own half.
    const Bytes32 FirstStore = {0,  1,  2,  0,  1,  2,  0,  1,  2,  0,  1,  2,  4,  5,  6,  4,
                                21, 22, 20, 21, 22, 20, 21, 22, 24, 25, 26, 24, 25, 26, 24, 25};
    const Bytes32 SecondStore = {10, 8,  9,  10, 12, 13, 14, 12, 13, 14, 12, 13, 14, 12, 13, 14,
                                 16, 17, 18, 16, 17, 18, 16, 17, 18, 16, 17, 18, 20, 21, 22, 20};
    const Bytes32 ThirdStore = {5,  6,  4,  5,  6,  4,  5,  6,  8,  9,  10, 8,  9,  10, 8,  9,
                                26, 24, 25, 26, 28, 29, 30, 28, 29, 30, 28, 29, 30, 28, 29, 30};
    constexpr int groupBytes = 8 * CellPixels * MapImage::BytesPerPixel;
    for (int x = 0; x < Size; x += 8, top += groupBytes) {
        // Eight cells make 96 bytes: three 32-byte stores per pixel row. The
        // cache holds 0 for water; cells turned to water take their new shade.
        Words8 colour;
        Bytes8 flag;
        Bytes8 shade;
        std::memcpy(&colour, colours + x, sizeof colour);
        std::memcpy(&flag, flags + x, sizeof flag);
        std::memcpy(&shade, shades + x, sizeof shade);
        const Words8 water = __builtin_convertvector((flag & TerrainPaint::Water) != 0, Words8);
        colour = (colour & ~water) | (__builtin_convertvector(shade, Words8) << 16 & water);
        // Within each 16-byte half of the 32-byte stores the bytes come from
        // one group of four colours: the low four for the first store, low
        // then high for the second, the high four for the third.
        const Bytes32 bytes = std::bit_cast<Bytes32>(colour);
        const Bytes32 lowTwice = __builtin_shufflevector(bytes, bytes, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14,
                                                         15, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15);
        const Bytes32 highTwice =
            __builtin_shufflevector(bytes, bytes, 16, 17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29, 30, 31, 16,
                                    17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29, 30, 31);
        const Bytes32 a = ShuffleBytes(lowTwice, FirstStore);
        const Bytes32 b = ShuffleBytes(bytes, SecondStore);
        const Bytes32 c = ShuffleBytes(highTwice, ThirdStore);
        for (std::size_t row = 0; row < CellPixels; ++row) {
            std::uint8_t* out = top + row * MapImage::RowBytes;
            std::memcpy(out, &a, sizeof a);
            std::memcpy(out + 32, &b, sizeof b);
            std::memcpy(out + 64, &c, sizeof c);
        }
    }
}

void PaintCell(std::uint8_t* cell, Colour colour)
{
    for (std::size_t row = 0; row < CellPixels; ++row) {
        PutCellRow(cell + row * MapImage::RowBytes, colour);
    }
}

// The picture's own fast path: whole rows of cells at once (the cells turned
// to water then get their shades), single cells where only a few changed.
void PaintTerrain(const TerrainPaint& paint, const std::int32_t* colours, MapImage& image)
{
    std::uint8_t* pixels = image.PaintBuffer();
    constexpr int cellBytes = CellPixels * MapImage::BytesPerPixel;
    for (int r = 0; r < paint.rowCount; ++r) {
        const auto row = static_cast<std::size_t>(r);
        const int y = paint.rows[row];
        const auto base = static_cast<std::size_t>(y) * Size;
        std::uint8_t* top = pixels + MapImage::Offset(0, y * CellPixels);
        if (paint.rowCells[row] != Size) {
            ForEachFlaggedCell(paint, y, TerrainPaint::Dirty, [&](int x) {
                PaintCell(top + x * cellBytes, CellColour(paint, colours, base + static_cast<std::size_t>(x)));
            });
            continue;
        }
        PaintFullRow(top, colours + base, paint.flags.data() + base, paint.shade.data() + base);
    }
}

} // namespace

Colour LandColour(int height)
{
    return ColourOfKey(std::clamp(height / 3, 1, 255));
}

void RedrawMap(level::Level& level, MapState& state, shell::RandomSource& random, DrawingSurface& surface,
               shell::Host& host)
{
    static thread_local TerrainPaint paint;
    FindTerrainPaint(level.Map, state.Cache, random, paint);
    const bool unitMode = state.Mode == EditMode::Unit;
    const std::int32_t* colours = state.Cache.Colours();
    if (auto* image = dynamic_cast<MapImage*>(&surface)) {
        if (paint.rowCount > 0) {
            PaintTerrain(paint, colours, *image);
        }
        if (unitMode) {
            PaintMarkers(level.Objects, state, *image, paint.rowCount > 0);
        } else {
            image->Markers().valid = false;
        }
    } else {
        PaintTerrain(paint, colours, surface);
        if (unitMode) {
            PaintMarkers(level.Objects, state, surface);
        }
    }
    surface.Present();
    host.DoEvents();
}

} // namespace tervale::mapview
