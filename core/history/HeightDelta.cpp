#include "history/HeightDelta.h"

#include <bit>
#include <cstring>
#include <vector>

#include "shell/VectorClones.h"

// The vector code below never crosses this file: the note that a 32-byte
// vector value would be passed differently with AVX does not apply.
#pragma GCC diagnostic ignored "-Wpsabi"

namespace tervale::history {
namespace {

using level::HeightMap;
constexpr int Size = HeightMap::Size;
// An unchanged stretch at least this long ends a run: a run's header costs
// about as much as four cells, so shorter gaps are cheaper kept in the run.
constexpr int SplittingGap = 8;

using I16x16 = std::int16_t __attribute__((vector_size(32)));

// Marks the rows (0-based) in which two height maps differ, sixteen cells at a
// time. The step of a brush event compares the whole map for its few rows, so
// this is most of what recording it costs.
TERVALE_VECTOR_CLONES void FindChangedRows(const std::int16_t* a, const std::int16_t* b, bool (&changed)[Size])
{
    for (std::size_t y = 0; y < Size; ++y) {
        I16x16 differs = {};
        for (std::size_t x = 0; x < Size; x += 16) {
            I16x16 va;
            I16x16 vb;
            std::memcpy(&va, a + y * Size + x, sizeof va);
            std::memcpy(&vb, b + y * Size + x, sizeof vb);
            differs |= va ^ vb;
        }
        std::uint64_t words[4];
        std::memcpy(words, &differs, sizeof words);
        changed[y] = (words[0] | words[1] | words[2] | words[3]) != 0;
    }
}

// The cells of a row that differ, as a bit set: bit x of word x / 64.
struct CellSet {
    std::uint64_t words[2] = {};

    // The first cell from x on that differs, or Size.
    int Next(int x) const
    {
        while (x < Size) {
            const std::uint64_t rest = words[x / 64] >> (x % 64);
            if (rest != 0) {
                return x + std::countr_zero(rest);
            }
            x = (x / 64 + 1) * 64;
        }
        return Size;
    }
};

// Sixteen cells are compared at once, and only a group that differs is
// looked at cell by cell: a brush stroke changes a few cells of its rows.
CellSet ChangedCells(const std::int16_t* a, const std::int16_t* b)
{
    CellSet set;
    for (int group = 0; group < Size; group += 16) {
        std::uint64_t wordsA[4];
        std::uint64_t wordsB[4];
        std::memcpy(wordsA, a + group, sizeof wordsA);
        std::memcpy(wordsB, b + group, sizeof wordsB);
        if (((wordsA[0] ^ wordsB[0]) | (wordsA[1] ^ wordsB[1]) | (wordsA[2] ^ wordsB[2]) | (wordsA[3] ^ wordsB[3])) ==
            0) {
            continue;
        }
        for (int x = group; x < group + 16; ++x) {
            set.words[x / 64] |= std::uint64_t{a[x] != b[x]} << (x % 64);
        }
    }
    return set;
}

template <typename T>
void Put(std::uint8_t* out, T value)
{
    std::memcpy(out, &value, sizeof value);
}

template <typename T>
T Get(const std::uint8_t* in)
{
    T value;
    std::memcpy(&value, in, sizeof value);
    return value;
}

} // namespace

HeightDelta HeightDelta::Between(const HeightMap& before, const HeightMap& after)
{
    // The runs are found first, so the block is allocated once at its size.
    static thread_local std::vector<Run> found;
    found.clear();
    const std::int16_t* old = before.Cells().data();
    const std::int16_t* now = after.Cells().data();
    std::size_t cells = 0;
    std::size_t wideCells = 0;
    bool changedRows[Size];
    FindChangedRows(old, now, changedRows);
    for (int y = 0; y < Size; ++y) {
        if (!changedRows[y]) {
            continue;
        }
        const std::size_t base = static_cast<std::size_t>(y) * Size;
        const CellSet changed = ChangedCells(old + base, now + base);
        for (int first = changed.Next(0); first < Size;) {
            // The run goes on while the next changed cell is within the gap.
            int last = first;
            int next = changed.Next(last + 1);
            while (next < Size && next - last <= SplittingGap) {
                last = next;
                next = changed.Next(last + 1);
            }
            bool wide = false;
            for (std::size_t i = base + static_cast<std::size_t>(first); i <= base + static_cast<std::size_t>(last);
                 ++i) {
                const int difference = now[i] - old[i];
                wide = wide || difference < INT8_MIN || difference > INT8_MAX;
            }
            const auto count = static_cast<std::size_t>(last - first + 1);
            found.push_back(Run{static_cast<std::uint16_t>(base + static_cast<std::size_t>(first)),
                                static_cast<std::uint8_t>(count), wide});
            cells += count;
            wideCells += wide ? count : 0;
            first = next;
        }
    }

    HeightDelta delta;
    if (found.empty()) {
        return delta;
    }
    delta.m_runCount = found.size();
    delta.m_cells = cells;
    delta.m_wideCells = wideCells;
    delta.m_size = delta.NarrowOffset() + (cells - wideCells);
    delta.m_data = std::make_unique_for_overwrite<std::uint8_t[]>(delta.m_size);
    std::uint8_t* data = delta.m_data.get();
    std::memcpy(data, found.data(), found.size() * sizeof(Run));
    std::uint8_t* beforeOut = data + delta.BeforeOffset();
    std::uint8_t* wideOut = data + delta.WideOffset();
    std::uint8_t* narrowOut = data + delta.NarrowOffset();
    for (const Run& run : found) {
        const std::size_t from = run.start;
        std::memcpy(beforeOut, old + from, run.count * sizeof(std::int16_t));
        beforeOut += run.count * sizeof(std::int16_t);
        for (std::size_t i = from; i < from + run.count; ++i) {
            // Heights are 16-bit; the difference wraps and the sum wraps back.
            const auto difference =
                static_cast<std::uint16_t>(static_cast<std::uint16_t>(now[i]) - static_cast<std::uint16_t>(old[i]));
            if (run.wide) {
                Put(wideOut, difference);
                wideOut += sizeof difference;
            } else {
                *narrowOut++ = static_cast<std::uint8_t>(difference);
            }
        }
    }
    return delta;
}

void HeightDelta::Apply(HeightMap& map, bool before) const
{
    std::int16_t* cells = map.Cells().data();
    const std::uint8_t* runs = m_data.get();
    const std::uint8_t* old = runs + BeforeOffset();
    const std::uint8_t* wide = runs + WideOffset();
    const std::uint8_t* narrow = runs + NarrowOffset();
    for (std::size_t r = 0; r < m_runCount; ++r) {
        const Run run = Get<Run>(runs + r * sizeof(Run));
        std::int16_t* out = cells + run.start;
        const std::size_t count = run.count;
        std::memcpy(out, old, count * sizeof(std::int16_t));
        if (!before && run.wide) {
            for (std::size_t i = 0; i < count; ++i) {
                out[i] =
                    static_cast<std::int16_t>(static_cast<std::uint16_t>(out[i]) + Get<std::uint16_t>(wide + 2 * i));
            }
        } else if (!before) {
            for (std::size_t i = 0; i < count; ++i) {
                out[i] = static_cast<std::int16_t>(out[i] + static_cast<std::int8_t>(narrow[i]));
            }
        }
        old += count * sizeof(std::int16_t);
        if (run.wide) {
            wide += count * sizeof(std::int16_t);
        } else {
            narrow += count;
        }
    }
}

void HeightDelta::Copy(const HeightMap& from, HeightMap& to) const
{
    const std::uint8_t* runs = m_data.get();
    for (std::size_t r = 0; r < m_runCount; ++r) {
        const Run run = Get<Run>(runs + r * sizeof(Run));
        std::memcpy(to.Cells().data() + run.start, from.Cells().data() + run.start, run.count * sizeof(std::int16_t));
    }
}

} // namespace tervale::history
