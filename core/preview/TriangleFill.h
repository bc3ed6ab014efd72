#pragma once

// The arithmetic the triangle raster fills with, kept apart from its
// interface: edge functions, gradients, and the loops over a box's pixels.
#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <type_traits>

#include "preview/TriangleRaster.h"

namespace tervale::preview::fill {

constexpr int SubPixelBits = RasterVertex::SubPixelBits;
constexpr std::int32_t SubPixel = std::int32_t{1} << SubPixelBits;
// A triangle whose box is narrower and lower than this (in fixed point) has
// its edge functions worked in 32 bits: within the box and one pixel beyond
// they stay under 2 × 2^14 × (2^14 + 2^8) < 2^31.
constexpr std::int32_t SmallExtent = std::int32_t{1} << 14;

// The edge function of the edge from p to q at a point: positive on the side
// where the third corner of a clockwise (on the picture) triangle lies.
template <typename Int>
struct Edge {
    Int stepX; // change per pixel to the right
    Int stepY; // change per pixel down
    Int value; // at the first pixel of the box
    Int bias;  // 0, or −1 to leave pixel centres on the edge out

    Edge(const RasterVertex& p, const RasterVertex& q, Int startX, Int startY)
    {
        const Int dx = Int{q.X} - p.X;
        const Int dy = Int{q.Y} - p.Y;
        stepX = -dy * SubPixel;
        stepY = dx * SubPixel;
        value = dx * (startY - p.Y) - dy * (startX - p.X);
        // A pixel centre exactly on the edge belongs to the triangle on one
        // side only: the shared edge runs the other way in the neighbour.
        bias = dy > 0 || (dy == 0 && dx < 0) ? 0 : -1;
    }
    // The biased value at the first pixel of a row of the box.
    Int AtRow(int rows) const { return value + bias + stepY * rows; }
};

// Rounds to the nearest whole number, halves away from zero, without a call
// into the maths library.
inline std::int64_t Round(double value)
{
    return static_cast<std::int64_t>(value + (value < 0.0 ? -0.5 : 0.5));
}

// A quantity that varies linearly over the triangle: its value at the first
// pixel of the box and its change per pixel right and down.
template <typename Real>
struct Gradient {
    Real atStart;
    Real stepX;
    Real stepY;

    // The value at the first pixel of a row of the box, worked out afresh
    // on each row so that its rounding does not pile up.
    Real AtRow(int rows) const { return atStart + stepY * static_cast<Real>(rows); }
};

// A fixed point colour component stepped in whole numbers. The values outside
// the triangle may be anything; the arithmetic wraps, and inside the triangle
// they are back in range.
inline std::uint32_t Wrapped(double value)
{
    return static_cast<std::uint32_t>(Round(value));
}

// A fixed point colour component: its value at the box's first pixel and its
// change per pixel right and down.
struct FixedStep {
    std::uint32_t atStart;
    std::uint32_t stepX;
    std::uint32_t stepY;
};

// The pixels whose centres a triangle's box holds, cut to the picture, and
// the rows of them to draw.
struct PixelBox {
    int minX, maxX, minY, maxY;
    int fromY, toY;
};

// The first pixel of the box of a triangle's corners, cut to the picture:
// where its inverse distance and colour are worked from.
struct PixelOrigin {
    std::int32_t x, y;
};

inline PixelOrigin OriginOf(const RasterVertex& a, const RasterVertex& b, const RasterVertex& c)
{
    const auto firstPixel = [](std::int32_t low) { return std::max((low + SubPixel - 1) >> SubPixelBits, 0); };
    return {firstPixel(std::min({a.X, b.X, c.X})), firstPixel(std::min({a.Y, b.Y, c.Y}))};
}

struct Target {
    std::uint32_t* pixels;
    float* depth;
    std::size_t width;
};

// A triangle whose box holds no more pixels than this is drawn in one colour.
constexpr int FlatBoxPixels = 20;

// Pixels a small triangle's rows are drawn in at a time, where the picture
// has room for them.
constexpr int Lanes = 4;
// The widest box of a triangle drawn in one colour, rounded up to whole lanes.
constexpr int FlatColumns = (FlatBoxPixels + Lanes - 1) / Lanes * Lanes;

// What each pixel of a small triangle's row adds to the row's first: to the
// edge values and to the inverse distance.
template <typename Int>
struct ColumnSteps {
    Int edge[3][FlatColumns];
    float depth[FlatColumns];
};

// One pixel of a small triangle: drawn when it is inside (all edge values
// at least 0) and nearer than what the picture holds. Selects rather than
// branches, as neither follows a pattern.
template <typename Int>
inline void Shade(const Int (&w)[3], float z, const ColumnSteps<Int>& steps, int k, std::uint32_t colour, float& depth,
                  std::uint32_t& pixel)
{
    const auto column = static_cast<std::size_t>(k);
    const float zk = z + steps.depth[column];
    const Int inside = (w[0] + steps.edge[0][column]) | (w[1] + steps.edge[1][column]) | (w[2] + steps.edge[2][column]);
    const bool drawn = (inside >= 0) & (zk > depth);
    depth = drawn ? zk : depth;
    pixel = drawn ? colour : pixel;
}

// A small triangle in one colour: every pixel of its box is tested, without
// the branches of finding the run in each row; with 32-bit edges, Lanes
// pixels at once (those past the box are outside the triangle, and written
// back as they were). Either way each pixel gets the same values.
template <typename Int, typename Real>
void FillBox(const Edge<Int> (&edges)[3], const Gradient<Real>& depth, std::uint32_t colour, const Target& target,
             const PixelBox& box)
{
    const int columns = box.maxX - box.minX + 1;
    const int padded = (columns + Lanes - 1) / Lanes * Lanes;
    const bool inLanes = std::is_same_v<Int, std::int32_t> && box.minX + padded <= static_cast<int>(target.width);
    ColumnSteps<Int> steps;
    const auto depthStepX = static_cast<float>(depth.stepX);
    for (int k = 0; k < padded; ++k) {
        const auto column = static_cast<std::size_t>(k);
        for (std::size_t e = 0; e < 3; ++e) {
            steps.edge[e][column] = edges[e].stepX * k;
        }
        steps.depth[column] = static_cast<float>(k) * depthStepX;
    }
    for (int py = box.fromY; py <= box.toY; ++py) {
        const Int w[3] = {edges[0].AtRow(py - box.minY), edges[1].AtRow(py - box.minY), edges[2].AtRow(py - box.minY)};
        const auto z = static_cast<float>(depth.AtRow(py - box.minY));
        const std::size_t rowStart = static_cast<std::size_t>(py) * target.width + static_cast<std::size_t>(box.minX);
        float* depthRow = target.depth + rowStart;
        std::uint32_t* pixelRow = target.pixels + rowStart;
        if (inLanes) {
            for (int first = 0; first < padded; first += Lanes) {
                // A fixed count, so that the compiler can take the lanes together.
                for (int k = first; k < first + Lanes; ++k) {
                    Shade<Int>(w, z, steps, k, colour, depthRow[k], pixelRow[k]);
                }
            }
        } else {
            for (int k = 0; k < columns; ++k) {
                Shade<Int>(w, z, steps, k, colour, depthRow[k], pixelRow[k]);
            }
        }
    }
}

// A larger triangle, its colour interpolated: each row's run of covered
// pixels is found and drawn.
template <typename Int, typename Real>
void FillSpans(const Edge<Int> (&edges)[3], const Gradient<Real>& depth, const FixedStep (&colour)[3],
               const Target& target, const PixelBox& box)
{
    const Edge<Int>& e0 = edges[0];
    const Edge<Int>& e1 = edges[1];
    const Edge<Int>& e2 = edges[2];
    const auto depthStepX = static_cast<float>(depth.stepX);
    const FixedStep red = colour[0];
    const FixedStep green = colour[1];
    const FixedStep blue = colour[2];

    // Everything steps from the box's first pixel, row by row.
    const int firstRow = box.fromY - box.minY;
    Int row0 = e0.AtRow(firstRow);
    Int row1 = e1.AtRow(firstRow);
    Int row2 = e2.AtRow(firstRow);
    std::uint32_t rowRed = red.atStart + red.stepY * static_cast<std::uint32_t>(firstRow);
    std::uint32_t rowGreen = green.atStart + green.stepY * static_cast<std::uint32_t>(firstRow);
    std::uint32_t rowBlue = blue.atStart + blue.stepY * static_cast<std::uint32_t>(firstRow);
    const std::size_t width = target.width;
    for (int py = box.fromY; py <= box.toY; ++py) {
        Int w0 = row0;
        Int w1 = row1;
        Int w2 = row2;
        // The pixels a triangle covers in a row are one run: skip to its start...
        int px = box.minX;
        while (px <= box.maxX && (w0 | w1 | w2) < 0) {
            w0 += e0.stepX;
            w1 += e1.stepX;
            w2 += e2.stepX;
            ++px;
        }
        const auto skipped = static_cast<std::uint32_t>(px - box.minX);
        // The inverse distance of each pixel from its own column, as FillBox
        // works it, not added up along the run: each pixel's value is then
        // the same whichever way it is drawn.
        const auto rowZ = static_cast<float>(depth.AtRow(py - box.minY));
        auto column = static_cast<float>(skipped);
        std::uint32_t r = rowRed + red.stepX * skipped;
        std::uint32_t g = rowGreen + green.stepX * skipped;
        std::uint32_t bl = rowBlue + blue.stepX * skipped;
        const std::size_t rowStart = static_cast<std::size_t>(py) * width;
        float* depthRow = target.depth + rowStart;
        std::uint32_t* pixelRow = target.pixels + rowStart;
        // ...and draw it to its end. The depth test goes without a branch: on
        // a relief, near and far surfaces alternate in no pattern.
        for (; px <= box.maxX && (w0 | w1 | w2) >= 0; ++px) {
            const auto x = static_cast<std::size_t>(px);
            const float z = rowZ + column * depthStepX;
            const float stored = depthRow[x];
            const bool nearer = z > stored;
            const std::uint32_t pixel = 0xFF000000U | (r >> 16U) << 16U | (g >> 16U) << 8U | bl >> 16U;
            r += red.stepX;
            g += green.stepX;
            bl += blue.stepX;
            depthRow[x] = nearer ? z : stored;
            pixelRow[x] = nearer ? pixel : pixelRow[x];
            w0 += e0.stepX;
            w1 += e1.stepX;
            w2 += e2.stepX;
            column += 1.0F;
        }
        row0 += e0.stepY;
        row1 += e1.stepY;
        row2 += e2.stepY;
        rowRed += red.stepY;
        rowGreen += green.stepY;
        rowBlue += blue.stepY;
    }
}

// The inverse distance over a triangle, from its corners and one over its
// area, worked with Real numbers relative to corner a.
template <typename Real, typename Int>
Gradient<Real> DepthGradient(const RasterVertex& a, const RasterVertex& b, const RasterVertex& c, Real inverseArea,
                             Int startX, Int startY)
{
    const auto real = [](Int value) { return static_cast<Real>(value); };
    const Real x1 = real(Int{b.X} - a.X);
    const Real y1 = real(Int{b.Y} - a.Y);
    const Real x2 = real(Int{c.X} - a.X);
    const Real y2 = real(Int{c.Y} - a.Y);
    const Real d1 = static_cast<Real>(b.Depth) - static_cast<Real>(a.Depth);
    const Real d2 = static_cast<Real>(c.Depth) - static_cast<Real>(a.Depth);
    // The change per fixed point unit right and down.
    const Real perX = (d1 * y2 - d2 * y1) * inverseArea;
    const Real perY = (d2 * x1 - d1 * x2) * inverseArea;
    return {static_cast<Real>(a.Depth) + perX * real(startX - a.X) + perY * real(startY - a.Y),
            perX * static_cast<Real>(SubPixel), perY * static_cast<Real>(SubPixel)};
}

// A small triangle's colour: its corners' mean.
inline std::uint32_t MeanColour(const RasterVertex& a, const RasterVertex& b, const RasterVertex& c)
{
    const auto mean = [](std::uint32_t p, std::uint32_t q, std::uint32_t r) { return (p + q + r) / 3 >> 16U; };
    return 0xFF000000U | mean(a.Red, b.Red, c.Red) << 16U | mean(a.Green, b.Green, c.Green) << 8U |
           mean(a.Blue, b.Blue, c.Blue);
}

} // namespace tervale::preview::fill
