/*
 * Reduces each axis to a list of weighted taps once, then applies both lists to the incoming rows.
 * A row is first resampled across into a shared buffer, and that buffer is then added, weighted,
 * to the output rows it feeds. The output is a running sum from zero, so it is complete only when
 * each input row has been added exactly once.
 */
#include "heightmap/Resampler.h"

#include <algorithm>
#include <cmath>

namespace tervale::heightmap {

// Expects a size of at least 1, since at 0 the clamp's upper bound would lie below its lower one.
Resampler::Axis Resampler::MakeAxis(int inputSize)
{
    std::vector<Tap> taps;
    if (inputSize == Side) {
        for (int i = 0; i < Side; ++i) {
            taps.push_back({i, i, 1.0});
        }
    } else if (inputSize > Side) {
        // Output sample o covers the input interval [o·s, (o + 1)·s), s = in / out.
        const double scale = static_cast<double>(inputSize) / Side;
        for (int o = 0; o < Side; ++o) {
            const double start = o * scale;
            const double end = (o + 1) * scale;
            // For 192 inputs the scale is 1.5: output 0 takes input 0 with weight 2/3 and input 1
            // with 1/3, and output 1 takes the other half of input 1 with 1/3.
            for (int i = static_cast<int>(std::floor(start)); i < inputSize && i < end; ++i) {
                const double covered = std::min(end, i + 1.0) - std::max(start, static_cast<double>(i));
                if (covered > 0) {
                    taps.push_back({i, o, covered / scale});
                }
            }
        }
    } else {
        // Output centre o + ½ lies at input position (o + ½)·s − ½, s = in / out.
        const double scale = static_cast<double>(inputSize) / Side;
        for (int o = 0; o < Side; ++o) {
            // For 64 inputs the scale is 0.5: output 0 lands at −0.25 and is clamped to 0, and
            // output 1 lands at 0.25, mixing inputs 0 and 1 by 0.75 and 0.25.
            const double position = std::clamp((o + 0.5) * scale - 0.5, 0.0, inputSize - 1.0);
            const int left = static_cast<int>(std::floor(position));
            const double fraction = position - left;
            if (fraction > 0 && left + 1 < inputSize) {
                taps.push_back({left, o, 1.0 - fraction});
                taps.push_back({left + 1, o, fraction});
            } else {
                taps.push_back({left, o, 1.0});
            }
        }
    }
    // Neighbouring outputs can read the same inputs, so sorting is what puts one input's taps side
    // by side, as the index ranges below need.
    std::stable_sort(taps.begin(), taps.end(), [](const Tap& a, const Tap& b) { return a.input < b.input; });
    Axis axis;
    axis.first.assign(static_cast<std::size_t>(inputSize) + 1, taps.size());
    // Going backwards leaves the lowest tap index of each input as the last one written.
    for (std::size_t t = taps.size(); t-- > 0;) {
        axis.first[static_cast<std::size_t>(taps[t].input)] = t;
    }
    // An input no tap reads starts where the next one does.
    for (std::size_t i = static_cast<std::size_t>(inputSize); i-- > 0;) {
        axis.first[i] = std::min(axis.first[i], axis.first[i + 1]);
    }
    axis.taps = std::move(taps);
    return axis;
}

Resampler::Resampler(int inputWidth, int inputHeight)
    : m_inputWidth(inputWidth), m_horizontal(MakeAxis(inputWidth)), m_vertical(MakeAxis(inputHeight)), m_row(Side),
      m_output(static_cast<std::size_t>(Side) * Side, 0.0)
{
}

// Expects y from 0 to the input height less one, as it indexes the tap ranges directly.
void Resampler::AddRow(int y, std::span<const double> row)
{
    const auto yIndex = static_cast<std::size_t>(y);
    if (m_vertical.first[yIndex] == m_vertical.first[yIndex + 1]) {
        return; // the row falls between the samples bilinear enlarging reads
    }
    std::fill(m_row.begin(), m_row.end(), 0.0);
    // Samples missing from a short row count as zero, and those past the input width are ignored.
    const std::size_t count = std::min(row.size(), static_cast<std::size_t>(m_inputWidth));
    for (const Tap& tap : m_horizontal.taps) {
        if (static_cast<std::size_t>(tap.input) < count) {
            m_row[static_cast<std::size_t>(tap.output)] += tap.weight * row[static_cast<std::size_t>(tap.input)];
        }
    }
    for (std::size_t t = m_vertical.first[yIndex]; t < m_vertical.first[yIndex + 1]; ++t) {
        const Tap& tap = m_vertical.taps[t];
        double* out = m_output.data() + static_cast<std::size_t>(tap.output) * Side;
        for (std::size_t x = 0; x < static_cast<std::size_t>(Side); ++x) {
            out[x] += tap.weight * m_row[x];
        }
    }
}

} // namespace tervale::heightmap
