#pragma once

#include <cstddef>
#include <span>
#include <vector>

namespace tervale::heightmap {

// Resamples a picture of one channel to a square of Side × Side, taking its
// rows one at a time so the whole picture never has to be held. Each axis on
// its own: area averaging where it shrinks (every output sample is the mean of
// the input it covers, each input sample weighted by the part it covers),
// bilinear where it grows (output sample centres placed on the input grid,
// clamped at the edges), the input unchanged where the size already fits. A
// constant picture stays constant.
class Resampler {
public:
    static constexpr int Side = 128;

    Resampler(int inputWidth, int inputHeight);

    // Takes input row y (0 at the top) of inputWidth samples. Rows may come in any order.
    void AddRow(int y, std::span<const double> row);
    // The Side × Side samples, row by row from the top left.
    const std::vector<double>& Result() const { return m_output; }

private:
    struct Tap {
        int input;     // index on the input axis
        int output;    // index on the output axis
        double weight; // share of the output sample
    };
    // The taps of one axis, sorted by input index, with where each input's start.
    struct Axis {
        std::vector<Tap> taps;
        std::vector<std::size_t> first; // first tap of input i; first[size] = taps.size()
    };
    static Axis MakeAxis(int inputSize);

    int m_inputWidth;
    Axis m_horizontal;
    Axis m_vertical;
    std::vector<double> m_row;    // the current row, resampled across
    std::vector<double> m_output; // Side × Side sums
};

} // namespace tervale::heightmap
