#include "mapview/TerrainPass.h"

#include <algorithm>
#include <bit>
#include <cstring>

namespace tervale::mapview {
namespace {

using level::HeightMap;
constexpr int Size = HeightMap::Size;

// The two row loops below are compiled twice, for the baseline processor and
// for AVX2, and the better one is picked when the program starts.
#if defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__)
#define TERVALE_VECTOR_CLONES __attribute__((target_clones("avx2", "default")))
#else
#define TERVALE_VECTOR_CLONES
#endif

// Clamps one row of heights in place; true when any differs from the height
// its colour was last worked out for.
TERVALE_VECTOR_CLONES bool ClampRow(std::int16_t* heights, const std::int16_t* painted)
{
    int changed = 0;
    for (int x = 0; x < Size; ++x) {
        const std::int16_t height = std::clamp(heights[x], HeightMap::MinHeight, HeightMap::MaxHeight);
        heights[x] = height;
        changed |= height != painted[x] ? 1 : 0;
    }
    return changed != 0;
}

// Works out the colours of one row whose heights changed. Branch-free, so the
// compiler can vectorise it. Returns the number of cells to paint.
TERVALE_VECTOR_CLONES int ColourRow(const std::int16_t* heights, std::int16_t* painted, std::int32_t* cache, Colour* colour,
              std::uint8_t* flags)
{
    int count = 0;
    for (int x = 0; x < Size; ++x) {
        const std::int32_t height = heights[x];
        const std::int32_t v = height / 3;
        const std::int32_t land = v >= 1 ? 1 : 0;
        const std::int32_t redBlue = std::max(0, 48 - v);
        const std::int32_t green = std::clamp(v, 32, 255);
        const std::int32_t target = (redBlue | green << 8 | redBlue << 16) & -land;
        const std::int32_t old = cache[x];
        const std::int32_t changed = height != painted[x] ? 1 : 0;
        const std::int32_t dirty = changed & (old != target ? 1 : 0);
        cache[x] = old ^ ((old ^ target) & -changed);
        painted[x] = static_cast<std::int16_t>(height);
        colour[x] = static_cast<Colour>(target);
        flags[x] = static_cast<std::uint8_t>(dirty | (dirty & (1 - land)) << 1);
        count += dirty;
    }
    return count;
}

void DrawWaterShades(TerrainPaint& paint, shell::RandomSource& random)
{
    // Water cells to shade, gathered by column so the draws run x outer, y inner.
    static thread_local std::array<std::array<std::uint8_t, Size>, Size> columnRows;
    std::array<int, Size> columnCount{};
    constexpr std::uint64_t waterBits = 0x0202020202020202ULL;
    for (int r = 0; r < paint.rowCount; ++r) {
        const int y = paint.rows[static_cast<std::size_t>(r)];
        const std::uint8_t* flags = paint.flags.data() + static_cast<std::size_t>(y) * Size;
        for (int chunk = 0; chunk < Size; chunk += 8) {
            std::uint64_t word = 0;
            std::memcpy(&word, flags + chunk, sizeof word);
            for (word &= waterBits; word != 0; word &= word - 1) {
                const int x = chunk + std::countr_zero(word) / 8;
                columnRows[static_cast<std::size_t>(x)][static_cast<std::size_t>(columnCount[static_cast<std::size_t>(x)]++)] =
                    static_cast<std::uint8_t>(y);
            }
        }
    }
    for (int x = 0; x < Size; ++x) {
        for (int k = 0; k < columnCount[static_cast<std::size_t>(x)]; ++k) {
            const std::size_t i = static_cast<std::size_t>(columnRows[static_cast<std::size_t>(x)][static_cast<std::size_t>(k)]) * Size +
                                  static_cast<std::size_t>(x);
            paint.colour[i] = Rgb(0, 0, static_cast<std::uint32_t>(random.NextInt(10) + 100));
        }
    }
}

} // namespace

void FindTerrainPaint(HeightMap& map, ColourCache& cache, shell::RandomSource& random, TerrainPaint& paint)
{
    std::int16_t* heights = map.Cells().data();
    std::int16_t* painted = cache.Heights();
    std::int32_t* colours = cache.Colours();
    paint.rowCount = 0;
    for (int y = 0; y < Size; ++y) {
        const std::size_t base = static_cast<std::size_t>(y) * Size;
        if (!ClampRow(heights + base, painted + base)) {
            continue;
        }
        const int count = ColourRow(heights + base, painted + base, colours + base, paint.colour.data() + base,
                                    paint.flags.data() + base);
        if (count > 0) {
            paint.rowCells[static_cast<std::size_t>(paint.rowCount)] = static_cast<std::uint8_t>(count);
            paint.rows[static_cast<std::size_t>(paint.rowCount++)] = static_cast<std::uint8_t>(y);
        }
    }
    DrawWaterShades(paint, random);
}

} // namespace tervale::mapview
