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

// The colour a cell is painted in: its key's, or its shade of blue as water.
Colour CellColour(const ColourCache& cache, std::size_t i)
{
    const std::int16_t key = cache.Keys()[i];
    return key == ColourCache::Water ? Rgb(0, 0, cache.Shades()[i]) : ColourOfKey(key);
}

void PaintTerrain(const TerrainPaint& paint, const ColourCache& cache, DrawingSurface& surface)
{
    for (int r = 0; r < paint.rowCount; ++r) {
        const int y = paint.rows[static_cast<std::size_t>(r)];
        ForEachFlaggedCell(paint, y, TerrainPaint::Dirty, [&](int x) {
            surface.FillRect(x * CellPixels, y * CellPixels, CellPixels, CellPixels,
                             CellColour(cache, static_cast<std::size_t>(y * Size + x)));
        });
    }
}

using Words8 = std::uint32_t __attribute__((vector_size(32)));
using Ints8 = std::int32_t __attribute__((vector_size(32)));
using Keys8 = std::int16_t __attribute__((vector_size(16)));
using Bytes8 = std::uint8_t __attribute__((vector_size(8)));

// The pixel words of eight cells from column x on, each four times over as
// the cells are four pixels wide: worked out from their keys as ColourOfKey
// does (red and blue are equal in land colours, so the picture's byte order
// needs no swap), water from its shade.
struct CellPixels8 {
    Words8 a, b, c, d;
};
__attribute__((always_inline)) inline void PixelsOfCells(const std::int16_t* keys, const std::uint8_t* shades, int x,
                                                         CellPixels8& out)
{
    Keys8 key16;
    Bytes8 shade8;
    std::memcpy(&key16, keys + x, sizeof key16);
    std::memcpy(&shade8, shades + x, sizeof shade8);
    const Ints8 key = __builtin_convertvector(key16, Ints8);
    const Ints8 below = 48 - key;
    const Ints8 redBlue = below > 0 ? below : 0;
    const Ints8 green = key < 32 ? 32 : key;
    const Ints8 land = redBlue << 16 | green << 8 | redBlue;
    const Ints8 colour = key >= 1 ? land : __builtin_convertvector(shade8, Ints8);
    const Words8 pixel = std::bit_cast<Words8>(colour) | MapImage::Opaque;
    out.a = __builtin_shufflevector(pixel, pixel, 0, 0, 0, 0, 1, 1, 1, 1);
    out.b = __builtin_shufflevector(pixel, pixel, 2, 2, 2, 2, 3, 3, 3, 3);
    out.c = __builtin_shufflevector(pixel, pixel, 4, 4, 4, 4, 5, 5, 5, 5);
    out.d = __builtin_shufflevector(pixel, pixel, 6, 6, 6, 6, 7, 7, 7, 7);
}

// Stores eight cells' pixel words into their four pixel rows.
__attribute__((always_inline)) inline void StoreCells(std::uint32_t* cells, const CellPixels8& pixels)
{
    for (std::size_t row = 0; row < CellPixels; ++row) {
        std::uint32_t* out = cells + row * MapImage::RowPixels;
        std::memcpy(out, &pixels.a, sizeof pixels.a);
        std::memcpy(out + 8, &pixels.b, sizeof pixels.b);
        std::memcpy(out + 16, &pixels.c, sizeof pixels.c);
        std::memcpy(out + 24, &pixels.d, sizeof pixels.d);
    }
}

// Paints a whole row of cells, eight cells at a time.
TERVALE_VECTOR_CLONES void PaintFullRow(std::uint32_t* top, const std::int16_t* keys, const std::uint8_t* shades)
{
    for (int x = 0; x < Size; x += 8, top += 8 * CellPixels) {
        CellPixels8 pixels;
        PixelsOfCells(keys, shades, x, pixels);
        StoreCells(top, pixels);
    }
}

// The cells of a row from column first to last (0-based) that carry the
// Dirty flag, eight cells at a time: a group holding any is stored whole, as
// in PaintFullRow. Its other cells come out as they were painted last, from
// the same keys and shades; the markers over them are painted again after
// any terrain change.
TERVALE_VECTOR_CLONES void PaintPartialRow(std::uint32_t* top, const std::int16_t* keys, const std::uint8_t* flags,
                                           const std::uint8_t* shades, int first, int last)
{
    for (int x = first / 8 * 8; x <= last; x += 8) {
        std::uint64_t any = 0;
        std::memcpy(&any, flags + x, sizeof any);
        if ((any & 0x0101010101010101ULL * TerrainPaint::Dirty) == 0) {
            continue;
        }
        CellPixels8 pixels;
        PixelsOfCells(keys, shades, x, pixels);
        StoreCells(top + x * CellPixels, pixels);
    }
}

void PaintCell(std::uint32_t* cell, Colour colour)
{
    const std::uint32_t pixel = MapImage::ToPixel(colour);
    for (std::size_t row = 0; row < CellPixels; ++row) {
        std::uint32_t* out = cell + row * MapImage::RowPixels;
        out[0] = pixel;
        out[1] = pixel;
        out[2] = pixel;
        out[3] = pixel;
    }
}

// The picture's own fast path: whole rows of cells at once (the cells turned
// to water then get their shades), single cells where only a few changed.
void PaintTerrain(const TerrainPaint& paint, const ColourCache& cache, MapImage& image)
{
    const std::int16_t* keys = cache.Keys();
    const std::uint8_t* shades = cache.Shades();
    std::uint32_t* pixels = image.PaintBuffer();
    for (int r = 0; r < paint.rowCount; ++r) {
        const auto row = static_cast<std::size_t>(r);
        const int y = paint.rows[row];
        const auto base = static_cast<std::size_t>(y) * Size;
        std::uint32_t* top = pixels + MapImage::Offset(0, y * CellPixels);
        if (paint.rowCells[row] != Size) {
            const int first = paint.rowFirst[row];
            const int last = paint.rowLast[row];
            if (paint.rowCells[row] <= TerrainPaint::FewCells) {
                ForEachFlaggedCell(paint, y, TerrainPaint::Dirty, [&](int x) {
                    PaintCell(top + x * CellPixels, CellColour(cache, base + static_cast<std::size_t>(x)));
                });
            } else {
                PaintPartialRow(top, keys + base, paint.flags.data() + base, shades + base, first, last);
            }
            image.MarkChanged(first * CellPixels, y * CellPixels, (last + 1) * CellPixels, (y + 1) * CellPixels);
            continue;
        }
        PaintFullRow(top, keys + base, shades + base);
        image.MarkChanged(0, y * CellPixels, MapImage::Width, (y + 1) * CellPixels);
    }
}

// The pixels a marker covers, its centre at (2 × Pos − 2) each way, cut to the
// picture: [first, last] along one axis.
struct MarkerSpan {
    int first;
    int last;
};
MarkerSpan MarkerPixels(int position)
{
    return {std::max(2 * position - 3, 0), std::min(2 * position - 1, MapImage::Width - 1)};
}

void InvalidateUnderMarker(ColourCache& cache, int posX, int posY)
{
    const MarkerSpan across = MarkerPixels(posX);
    const MarkerSpan down = MarkerPixels(posY);
    for (int y = down.first / CellPixels; y <= down.last / CellPixels && down.last >= 0; ++y) {
        for (int x = across.first / CellPixels; x <= across.last / CellPixels && across.last >= 0; ++x) {
            cache.Invalidate(x + 1, y + 1);
        }
    }
}

// The pixel word of each key as PixelsOfCells works it out: its land
// colour, or for water (key 0) nothing but the opaque bits, its shade being
// added from the cache.
constexpr std::array<std::uint32_t, 256> KeyPixels = [] {
    std::array<std::uint32_t, 256> pixels{};
    for (std::size_t key = 0; key < pixels.size(); ++key) {
        pixels[key] = MapImage::ToPixel(ColourOfKey(static_cast<int>(key)));
    }
    return pixels;
}();

// The pixel word a cell was last painted in, without a branch: land and
// water come in no order, and a branch on them would be mispredicted often.
inline std::uint32_t GroundPixel(const std::int16_t* keys, const std::uint8_t* shades, std::size_t cell)
{
    const auto key = static_cast<std::uint8_t>(keys[cell]); // 0..255 once the terrain is up to date
    const std::uint32_t water = 0U - static_cast<std::uint32_t>(key == 0);
    return KeyPixels[key] | (std::uint32_t{shades[cell]} & water);
}

// The ground of cells (left, top), (right, top), (left, bottom) and
// (right, bottom), 0-based, over a marker's 3 × 3 pixels from out: the first
// column and row in the left and top cells, the others in the right and
// bottom ones.
struct GroundCorners {
    std::uint32_t upperLeft, upperRight, lowerLeft, lowerRight;
};
inline GroundCorners GroundOf(const std::int16_t* keys, const std::uint8_t* shades, std::size_t left, std::size_t right,
                              std::size_t top, std::size_t bottom)
{
    return {GroundPixel(keys, shades, top * Size + left), GroundPixel(keys, shades, top * Size + right),
            GroundPixel(keys, shades, bottom * Size + left), GroundPixel(keys, shades, bottom * Size + right)};
}

// Paints the ground back over the markers of objects that moved or went, in
// the colour (or shade of water) each cell was last painted in; true when
// there were any. Run after the terrain is up to date, so the cache holds
// every cell's colour.
bool RestoreGround(MapState& state, MapImage& image)
{
    if (state.VacatedMarkers.empty()) {
        return false;
    }
    const std::int16_t* keys = state.Cache.Keys();
    const std::uint8_t* shades = state.Cache.Shades();
    std::uint32_t* pixels = image.PaintBuffer();
    // The positions' box, marked changed once at the end.
    int lowX = 255;
    int lowY = 255;
    int highX = 0;
    int highY = 0;
    for (const auto& [posX, posY] : state.VacatedMarkers) {
        lowX = std::min<int>(lowX, posX);
        lowY = std::min<int>(lowY, posY);
        highX = std::max<int>(highX, posX);
        highY = std::max<int>(highY, posY);
        if (posX >= 2 && posY >= 2) {
            // Within the picture whole: three pixels each way from 2 × Pos − 3,
            // the first in its cell, the other two in the next pixel's.
            const auto x0 = static_cast<std::size_t>(2 * posX - 3);
            const auto y0 = static_cast<std::size_t>(2 * posY - 3);
            const GroundCorners ground =
                GroundOf(keys, shades, x0 / CellPixels, (x0 + 2) / CellPixels, y0 / CellPixels, (y0 + 2) / CellPixels);
            std::uint32_t* out = pixels + y0 * MapImage::RowPixels + x0;
            out[0] = ground.upperLeft;
            out[1] = ground.upperRight;
            out[2] = ground.upperRight;
            for (std::size_t row = 1; row <= 2; ++row) {
                out[row * MapImage::RowPixels] = ground.lowerLeft;
                out[row * MapImage::RowPixels + 1] = ground.lowerRight;
                out[row * MapImage::RowPixels + 2] = ground.lowerRight;
            }
            continue;
        }
        // At the top or left edge: cut to the picture pixel by pixel.
        const MarkerSpan across = MarkerPixels(posX);
        const MarkerSpan down = MarkerPixels(posY);
        if (across.last < across.first || down.last < down.first) {
            continue;
        }
        const auto leftColumn = static_cast<std::size_t>(across.first / CellPixels);
        const auto topRow = static_cast<std::size_t>(down.first / CellPixels);
        const GroundCorners ground =
            GroundOf(keys, shades, leftColumn, static_cast<std::size_t>(across.last / CellPixels), topRow,
                     static_cast<std::size_t>(down.last / CellPixels));
        for (int py = down.first; py <= down.last; ++py) {
            const bool upper = static_cast<std::size_t>(py / CellPixels) == topRow;
            std::uint32_t* out = pixels + MapImage::Offset(0, py);
            for (int px = across.first; px <= across.last; ++px) {
                const bool first = static_cast<std::size_t>(px / CellPixels) == leftColumn;
                out[px] = upper ? (first ? ground.upperLeft : ground.upperRight)
                                : (first ? ground.lowerLeft : ground.lowerRight);
            }
        }
    }
    const MarkerSpan across{MarkerPixels(lowX).first, MarkerPixels(highX).last};
    const MarkerSpan down{MarkerPixels(lowY).first, MarkerPixels(highY).last};
    if (across.first <= across.last && down.first <= down.last) {
        image.MarkChanged(across.first, down.first, across.last + 1, down.last + 1);
    }
    state.VacatedMarkers.clear();
    return true;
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
    auto* image = dynamic_cast<MapImage*>(&surface);
    if (image == nullptr) {
        // Other surfaces are painted cell by cell: the cells under vacated
        // markers are simply painted again.
        for (const auto& [posX, posY] : state.VacatedMarkers) {
            InvalidateUnderMarker(state.Cache, posX, posY);
        }
        state.VacatedMarkers.clear();
    }
    FindTerrainPaint(level.Map, state.Cache, random, paint);
    const bool unitMode = state.Mode == EditMode::Unit;
    if (image != nullptr) {
        if (paint.rowCount > 0) {
            PaintTerrain(paint, state.Cache, *image);
        }
        const bool groundRestored = RestoreGround(state, *image);
        if (unitMode) {
            PaintMarkers(level.Objects, state, *image, paint.rowCount > 0 || groundRestored);
        } else {
            image->Markers().valid = false;
        }
    } else {
        PaintTerrain(paint, state.Cache, surface);
        if (unitMode) {
            PaintMarkers(level.Objects, state, surface);
        }
    }
    surface.Present();
    host.DoEvents();
}

} // namespace tervale::mapview
