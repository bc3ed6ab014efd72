#include "history/HeightDelta.h"

#include <cstring>

namespace tervale::history {
namespace {

using level::HeightMap;
constexpr int Size = HeightMap::Size;
constexpr std::size_t RowBytes = Size * sizeof(std::int16_t);
// An unchanged stretch at least this long ends a run: a run's header costs
// about as much as four cells, so shorter gaps are cheaper kept in the run.
constexpr int SplittingGap = 8;

} // namespace

HeightDelta HeightDelta::Between(const HeightMap& before, const HeightMap& after)
{
    HeightDelta delta;
    const std::int16_t* old = before.Cells().data();
    const std::int16_t* now = after.Cells().data();
    for (int y = 0; y < Size; ++y) {
        const std::size_t base = static_cast<std::size_t>(y) * Size;
        if (std::memcmp(old + base, now + base, RowBytes) == 0) {
            continue;
        }
        int x = 0;
        while (x < Size) {
            while (x < Size && old[base + static_cast<std::size_t>(x)] == now[base + static_cast<std::size_t>(x)]) {
                ++x;
            }
            if (x == Size) {
                break;
            }
            const int first = x;
            int last = x;
            for (int gap = 0; x < Size && gap < SplittingGap; ++x) {
                if (old[base + static_cast<std::size_t>(x)] != now[base + static_cast<std::size_t>(x)]) {
                    last = x;
                    gap = 0;
                } else {
                    ++gap;
                }
            }
            delta.AddRun(old, now, static_cast<int>(base) + first, last - first + 1);
            x = last + 1;
        }
    }
    delta.m_runs.shrink_to_fit();
    delta.m_before.shrink_to_fit();
    delta.m_narrow.shrink_to_fit();
    delta.m_wide.shrink_to_fit();
    return delta;
}

void HeightDelta::AddRun(const std::int16_t* before, const std::int16_t* after, int start, int count)
{
    const auto from = static_cast<std::size_t>(start);
    const auto cells = static_cast<std::size_t>(count);
    bool wide = false;
    for (std::size_t i = from; i < from + cells; ++i) {
        const int difference = after[i] - before[i];
        wide = wide || difference < INT8_MIN || difference > INT8_MAX;
    }
    m_runs.push_back(Run{static_cast<std::uint16_t>(start), static_cast<std::uint8_t>(count), wide});
    m_before.insert(m_before.end(), before + from, before + from + cells);
    for (std::size_t i = from; i < from + cells; ++i) {
        // Heights are 16-bit; the difference wraps and the sum wraps back.
        const auto difference =
            static_cast<std::uint16_t>(static_cast<std::uint16_t>(after[i]) - static_cast<std::uint16_t>(before[i]));
        if (wide) {
            m_wide.push_back(static_cast<std::int16_t>(difference));
        } else {
            m_narrow.push_back(static_cast<std::int8_t>(static_cast<std::int16_t>(difference)));
        }
    }
}

void HeightDelta::Apply(HeightMap& map, bool before) const
{
    std::int16_t* cells = map.Cells().data();
    const std::int16_t* old = m_before.data();
    const std::int8_t* narrow = m_narrow.data();
    const std::int16_t* wide = m_wide.data();
    for (const Run& run : m_runs) {
        std::int16_t* out = cells + run.start;
        const std::size_t count = run.count;
        if (before) {
            std::memcpy(out, old, count * sizeof(std::int16_t));
        } else if (run.wide) {
            for (std::size_t i = 0; i < count; ++i) {
                out[i] =
                    static_cast<std::int16_t>(static_cast<std::uint16_t>(old[i]) + static_cast<std::uint16_t>(wide[i]));
            }
        } else {
            for (std::size_t i = 0; i < count; ++i) {
                out[i] = static_cast<std::int16_t>(old[i] + narrow[i]);
            }
        }
        old += count;
        if (run.wide) {
            wide += count;
        } else {
            narrow += count;
        }
    }
}

std::size_t HeightDelta::Bytes() const
{
    return m_runs.capacity() * sizeof(Run) + m_before.capacity() * sizeof(std::int16_t) +
           m_narrow.capacity() * sizeof(std::int8_t) + m_wide.capacity() * sizeof(std::int16_t);
}

} // namespace tervale::history
