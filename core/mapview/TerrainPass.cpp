#include "mapview/TerrainPass.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "shell/VectorClones.h"

// The vector code below never crosses this file: the note that a 32-byte
// vector value would be passed differently with AVX does not apply.
#pragma GCC diagnostic ignored "-Wpsabi"

namespace tervale::mapview {
namespace {

using level::HeightMap;
constexpr int Size = HeightMap::Size;

using I16x16 = std::int16_t __attribute__((vector_size(32)));
using U8x16 = std::uint8_t __attribute__((vector_size(16)));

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

// True when a row's heights are all what they were at the last redraw. Those
// were clamped, so such a row needs neither clamping nor painting.
TERVALE_VECTOR_CLONES bool RowUnchanged(const std::int16_t* heights, const std::int16_t* before)
{
    I16x16 differs = {};
    for (int x = 0; x < Size; x += 16) {
        I16x16 height;
        I16x16 old;
        Load(height, heights + x);
        Load(old, before + x);
        differs |= height ^ old;
    }
    std::uint64_t words[4];
    std::memcpy(words, &differs, sizeof words);
    return (words[0] | words[1] | words[2] | words[3]) == 0;
}

// Whether sixteen cells may need painting: their heights differ from those of
// the last redraw, or a key was never set (an invalidated row keeps its
// heights but has its keys cleared).
inline bool RowKeysMayChange(const I16x16& height, const I16x16& previous, const std::int16_t* keys)
{
    I16x16 key;
    Load(key, keys);
    const I16x16 differs = (height ^ previous) | (key < 0);
    std::uint64_t words[4];
    std::memcpy(words, &differs, sizeof words);
    return (words[0] | words[1] | words[2] | words[3]) != 0;
}

// Clamps one row of heights in place and compares the keys of their colours
// with the cached ones, sixteen cells at a time; marks the cells whose key
// changed (and those turned to water, key 0) and stores the new keys. Returns
// the number of cells to paint and, in water, how many turned to water.
TERVALE_VECTOR_CLONES int CheckRow(std::int16_t* heights, std::int16_t* before, std::int16_t* keys, std::uint8_t* flags,
                                   int& water)
{
    I16x16 dirtyTotal = {};
    I16x16 waterTotal = {};
    for (int x = 0; x < Size; x += 16) {
        I16x16 height;
        I16x16 previous;
        Load(height, heights + x);
        Load(previous, before + x);
        if (!RowKeysMayChange(height, previous, keys + x)) {
            // Sixteen cells as they were at the last redraw: in range, their keys right.
            std::memset(flags + x, 0, 16);
            continue;
        }
        height = height < 0 ? 0 : height > HeightMap::MaxHeight ? HeightMap::MaxHeight : height;
        Store(heights + x, height);
        Store(before + x, height);
        const I16x16 v = height / 3;
        const I16x16 key = v > 255 ? 255 : v;
        I16x16 old;
        Load(old, keys + x);
        const I16x16 dirty = key != old; // -1 or 0
        const I16x16 turnedWater = dirty & (key == 0);
        Store(keys + x, key);
        const I16x16 flag = (dirty & TerrainPaint::Dirty) | (turnedWater & TerrainPaint::Water);
        Store(flags + x, __builtin_convertvector(flag, U8x16));
        dirtyTotal -= dirty;
        waterTotal -= turnedWater;
    }
    int count = 0;
    water = 0;
    for (int lane = 0; lane < 16; ++lane) {
        count += dirtyTotal[lane];
        water += waterTotal[lane];
    }
    return count;
}

void DrawWaterShades(const TerrainPaint& paint, std::uint8_t* shades, shell::RandomSource& random)
{
    if (std::all_of(paint.rowWater.begin(), paint.rowWater.begin() + paint.rowCount, [](auto n) { return n == 0; })) {
        return;
    }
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
            shades[i] = static_cast<std::uint8_t>(random.NextInt(10) + 100);
        }
    }
}

// The first and last column of a row whose flag carries Dirty.
void DirtySpan(const std::uint8_t* flags, std::uint8_t& first, std::uint8_t& last)
{
    constexpr std::uint64_t dirtyBits = 0x0101010101010101ULL * TerrainPaint::Dirty;
    int chunk = 0;
    std::uint64_t word = 0;
    for (; chunk < Size; chunk += 8) {
        std::memcpy(&word, flags + chunk, sizeof word);
        if ((word &= dirtyBits) != 0) {
            break;
        }
    }
    first = static_cast<std::uint8_t>(chunk + std::countr_zero(word) / 8);
    for (chunk = Size - 8; chunk >= 0; chunk -= 8) {
        std::memcpy(&word, flags + chunk, sizeof word);
        if ((word &= dirtyBits) != 0) {
            break;
        }
    }
    last = static_cast<std::uint8_t>(chunk + 7 - std::countl_zero(word) / 8);
}

} // namespace

void FindTerrainPaint(HeightMap& map, ColourCache& cache, shell::RandomSource& random, TerrainPaint& paint)
{
    std::int16_t* heights = map.Cells().data();
    std::int16_t* before = cache.Heights();
    std::int16_t* keys = cache.Keys();
    paint.rowCount = 0;
    for (int y = 0; y < Size; ++y) {
        const std::size_t base = static_cast<std::size_t>(y) * Size;
        bool& invalid = cache.RowInvalid(y);
        if (!invalid && RowUnchanged(heights + base, before + base)) {
            continue;
        }
        invalid = false;
        int water = 0;
        const int count = CheckRow(heights + base, before + base, keys + base, paint.flags.data() + base, water);
        if (count == 0) {
            continue;
        }
        const auto r = static_cast<std::size_t>(paint.rowCount++);
        DirtySpan(paint.flags.data() + base, paint.rowFirst[r], paint.rowLast[r]);
        paint.rows[r] = static_cast<std::uint8_t>(y);
        paint.rowCells[r] = static_cast<std::uint8_t>(count);
        paint.rowWater[r] = static_cast<std::uint8_t>(water);
    }
    DrawWaterShades(paint, cache.Shades(), random);
}

} // namespace tervale::mapview
