#include "mapview/TerrainPass.h"

#include <algorithm>
#include <bit>
#include <cstring>

// The vector code below never crosses this file: the note that a 32-byte
// vector value would be passed differently with AVX does not apply.
#pragma GCC diagnostic ignored "-Wpsabi"

namespace tervale::mapview {
namespace {

using level::HeightMap;
constexpr int Size = HeightMap::Size;

// The row loops are compiled twice, for the baseline processor and for AVX2,
// and the better one is picked when the program starts.
#if defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__)
#define TERVALE_VECTOR_CLONES __attribute__((target_clones("avx2", "default")))
#else
#define TERVALE_VECTOR_CLONES
#endif

using I16x16 = std::int16_t __attribute__((vector_size(32)));
using U16x8 = std::uint16_t __attribute__((vector_size(16)));
using U32x8 = std::uint32_t __attribute__((vector_size(32)));
using U8x8 = std::uint8_t __attribute__((vector_size(8)));

// Vectors pass by reference: a 32-byte vector by value would tie the calling
// convention to AVX.
template <typename Vector, typename Value>
void Load(Vector& vector, const Value* from)
{
    std::memcpy(&vector, from, sizeof vector);
}

template <typename Vector, typename Value>
void Store(Value* to, const Vector& vector)
{
    std::memcpy(to, &vector, sizeof vector);
}

using I16x8 = std::int16_t __attribute__((vector_size(16)));
using I32x8 = std::int32_t __attribute__((vector_size(32)));

// True when a row's heights are all what they were at the last redraw and in
// 0..1024: nothing in the row can need clamping or painting.
TERVALE_VECTOR_CLONES bool RowUnchanged(const std::int16_t* heights, const std::int16_t* before)
{
    I16x16 differs = {};
    for (int x = 0; x < Size; x += 16) {
        I16x16 height;
        I16x16 old;
        Load(height, heights + x);
        Load(old, before + x);
        differs |= (height != old) | (height < 0) | (height > HeightMap::MaxHeight);
    }
    std::uint64_t words[4];
    std::memcpy(words, &differs, sizeof words);
    return (words[0] | words[1] | words[2] | words[3]) == 0;
}

// Clamps one row of heights in place and compares the keys of their colours
// with the cached ones, eight cells at a time. A cell whose key changed is
// marked for painting (and as turned to water for key 0), and its new colour
// goes into the cache: red and blue max(0, 48 − v), green v held in 32..255.
// Returns the number of cells to paint and, in water, how many turned to water.
TERVALE_VECTOR_CLONES int CheckRow(std::int16_t* heights, std::int16_t* before, std::int16_t* keys,
                                   std::int32_t* colours, std::uint8_t* flags, int& water)
{
    I16x8 dirtyTotal = {};
    I16x8 waterTotal = {};
    for (int x = 0; x < Size; x += 8) {
        I16x8 height;
        Load(height, heights + x);
        height = height < 0 ? 0 : height > HeightMap::MaxHeight ? HeightMap::MaxHeight : height;
        Store(heights + x, height);
        Store(before + x, height);
        const I16x8 v = height / 3;
        const I16x8 key = v > 255 ? 255 : v;
        I16x8 old;
        Load(old, keys + x);
        const I16x8 dirty = key != old; // -1 or 0
        const I16x8 land = key >= 1;
        const I16x8 turnedWater = dirty & ~land;
        Store(keys + x, key);
        const I16x8 flag = (dirty & TerrainPaint::Dirty) | (turnedWater & TerrainPaint::Water);
        Store(flags + x, __builtin_convertvector(flag, U8x8));
        dirtyTotal -= dirty;
        waterTotal -= turnedWater;

        const I16x8 below = 48 - key;
        const I16x8 redBlue = (below > 0 ? below : 0) & land;
        const I16x8 green = (key < 32 ? 32 : key) & land;
        const U32x8 low = __builtin_convertvector(std::bit_cast<U16x8>(redBlue | green << 8), U32x8);
        const U32x8 high = __builtin_convertvector(std::bit_cast<U16x8>(redBlue), U32x8) << 16;
        const I32x8 colour = std::bit_cast<I32x8>(low | high);
        const I32x8 dirtyWide = __builtin_convertvector(dirty, I32x8);
        I32x8 cached;
        Load(cached, colours + x);
        Store(colours + x, (cached & ~dirtyWide) | (colour & dirtyWide));
    }
    int count = 0;
    water = 0;
    for (int lane = 0; lane < 8; ++lane) {
        count += dirtyTotal[lane];
        water += waterTotal[lane];
    }
    return count;
}

void DrawWaterShades(TerrainPaint& paint, shell::RandomSource& random)
{
    // Cells turned to water, gathered by column so the draws run x outer, y inner.
    static thread_local std::array<std::array<std::uint8_t, Size>, Size> columnRows;
    std::array<int, Size> columnCount{};
    constexpr std::uint64_t waterBits = 0x0202020202020202ULL;
    for (int r = 0; r < paint.rowCount; ++r) {
        if (paint.rowWater[static_cast<std::size_t>(r)] == 0) {
            continue;
        }
        const int y = paint.rows[static_cast<std::size_t>(r)];
        const std::uint8_t* flags = paint.flags.data() + static_cast<std::size_t>(y) * Size;
        for (int chunk = 0; chunk < Size; chunk += 8) {
            std::uint64_t word = 0;
            std::memcpy(&word, flags + chunk, sizeof word);
            for (word &= waterBits; word != 0; word &= word - 1) {
                const auto x = static_cast<std::size_t>(chunk + std::countr_zero(word) / 8);
                columnRows[x][static_cast<std::size_t>(columnCount[x]++)] = static_cast<std::uint8_t>(y);
            }
        }
    }
    for (std::size_t x = 0; x < Size; ++x) {
        for (int k = 0; k < columnCount[x]; ++k) {
            const std::size_t i = static_cast<std::size_t>(columnRows[x][static_cast<std::size_t>(k)]) * Size + x;
            paint.shade[i] = static_cast<std::uint8_t>(random.NextInt(10) + 100);
        }
    }
}

} // namespace

Colour ColourOfKey(int key)
{
    if (key <= 0) {
        return 0;
    }
    const auto redBlue = static_cast<std::uint32_t>(std::max(0, 48 - key));
    return Rgb(redBlue, static_cast<std::uint32_t>(std::max(key, 32)), redBlue);
}

void FindTerrainPaint(HeightMap& map, ColourCache& cache, shell::RandomSource& random, TerrainPaint& paint)
{
    std::int16_t* heights = map.Cells().data();
    std::int16_t* before = cache.Heights();
    std::int16_t* keys = cache.Keys();
    std::int32_t* colours = cache.Colours();
    paint.rowCount = 0;
    for (int y = 0; y < Size; ++y) {
        const std::size_t base = static_cast<std::size_t>(y) * Size;
        if (RowUnchanged(heights + base, before + base)) {
            continue;
        }
        int water = 0;
        const int count =
            CheckRow(heights + base, before + base, keys + base, colours + base, paint.flags.data() + base, water);
        if (count == 0) {
            continue;
        }
        const auto r = static_cast<std::size_t>(paint.rowCount++);
        paint.rows[r] = static_cast<std::uint8_t>(y);
        paint.rowCells[r] = static_cast<std::uint8_t>(count);
        paint.rowWater[r] = static_cast<std::uint8_t>(water);
    }
    DrawWaterShades(paint, random);
}

} // namespace tervale::mapview
