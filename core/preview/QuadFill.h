#pragma once

// The fill of a small quad: two small front-facing triangles sharing an edge,
// each in one colour, tested once per pixel for both. Most cells of a relief
// seen whole cover a few pixels, so much of a frame goes here.
#include <cstddef>
#include <cstdint>
#include <type_traits>

#include "preview/TriangleFill.h"
#include "preview/VectorLanes.h"

namespace tervale::preview::fill {

// What each pixel of a small quad's row adds to the row's first: to its five
// edge values (the shared edge is kept once) and to its two triangles'
// inverse distances.
struct QuadSteps {
    std::int32_t edge[5][FlatColumns];
    float depth[2][FlatColumns];
};

// One pixel of a small quad: in the first triangle when its three edge
// values are at least 0, in the second when its own two are and the shared
// edge's, seen from the other side, is; the shared edge's value from the
// other side is the bitwise complement, so a pixel centre on it goes to one
// triangle only.
inline void ShadeQuad(const std::int32_t (&w)[5], float z0, float z1, const QuadSteps& steps, int k,
                      std::uint32_t colour0, std::uint32_t colour1, float& depth, std::uint32_t& pixel)
{
    const auto column = static_cast<std::size_t>(k);
    const std::int32_t shared = w[1] + steps.edge[1][column];
    const std::int32_t first = (w[0] + steps.edge[0][column]) | shared | (w[2] + steps.edge[2][column]);
    const std::int32_t second = (w[3] + steps.edge[3][column]) | (w[4] + steps.edge[4][column]) | ~shared;
    // Both triangles' values worked out and one taken by a mask (all ones
    // outside the first), as the lanes of FillQuadLanes take them.
    const auto secondMask = static_cast<std::uint32_t>(first >> 31);
    const auto pick = [secondMask](std::uint32_t p, std::uint32_t q) { return (p & ~secondMask) | (q & secondMask); };
    const float zk = BitCast<float>(
        pick(BitCast<std::uint32_t>(z0 + steps.depth[0][column]), BitCast<std::uint32_t>(z1 + steps.depth[1][column])));
    const float stored = depth;
    const bool drawn = ((first & second) >= 0) & (zk > stored);
    depth = drawn ? zk : stored;
    pixel = drawn ? pick(colour0, colour1) : pixel;
}

// Cells set up together, a lane each: a row of a block's cells.
constexpr std::size_t BatchCells = 8;

// Small quads set up for FillQuadLanes, each field a lane per quad: the box
// of pixels, each edge's value at the first pixel of the first row drawn
// (bias included) and its steps, each triangle's inverse distance at the
// pixel it is worked from (its origin: the first pixel of the triangle's own
// box, as the triangle alone is drawn) and its steps, and each triangle's
// colour.
struct QuadBatch {
    std::int32_t minX[BatchCells], maxX[BatchCells], minY[BatchCells], fromY[BatchCells], toY[BatchCells];
    std::int32_t edgeRow[5][BatchCells], edgeStepX[5][BatchCells], edgeStepY[5][BatchCells];
    float depthStart[2][BatchCells], depthStepX[2][BatchCells], depthStepY[2][BatchCells];
    std::int32_t depthOriginX[2][BatchCells], depthOriginY[2][BatchCells];
    std::uint32_t colour[2][BatchCells];
};

// One group of a small quad's pixels, each as ShadeQuad draws it: w are the
// five edge values, z0 and z1 the two triangles' inverse distances, and
// stored and pixels what the picture holds there, changed where drawn.
template <typename Ints, typename Reals>
__attribute__((always_inline)) inline void ShadeLanes(const Ints (&w)[5], Reals z0, Reals z1, std::int32_t colour0,
                                                      std::int32_t colour1, Reals& stored, Ints& pixels)
{
    const Ints first = w[0] | w[1] | w[2];
    const Ints second = w[3] | w[4] | ~w[1];
    const Ints inFirst = first >= 0;
    const Ints zBits = (BitCast<Ints>(z0) & inFirst) | (BitCast<Ints>(z1) & ~inFirst);
    const Ints drawn = ((first & second) >= 0) & (BitCast<Reals>(zBits) > stored);
    stored = BitCast<Reals>((zBits & drawn) | (BitCast<Ints>(stored) & ~drawn));
    pixels = (((colour0 & inFirst) | (colour1 & ~inFirst)) & drawn) | (pixels & ~drawn);
}

// Whether the picture has room for a small quad's last group of Lanes in
// each row (else it is drawn by other means).
__attribute__((always_inline)) inline bool RoomForLanes(const QuadBatch& quads, std::size_t lane, int width)
{
    const int columns = quads.maxX[lane] - quads.minX[lane] + 1;
    return quads.minX[lane] + (columns + Lanes - 1) / Lanes * Lanes <= width;
}

// A small quad's pixels, where the picture has room for the last lanes of
// each row: those past the box are outside both triangles and written back
// as they were. A box at most Lanes wide goes two rows at a time in twice
// the lanes, one at most twice as wide a row at a time in twice the lanes,
// a wider one Lanes at a time. The edge values step in whole numbers; the
// inverse distances are worked from their origins' row and column, so that
// each pixel gets the same value whatever rows a band draws and however its
// row is taken.
__attribute__((always_inline)) inline void FillQuadLanes(const QuadBatch& quads, std::size_t lane, const Target& target)
{
    const int minX = quads.minX[lane];
    const int toY = quads.toY[lane];
    const int columns = quads.maxX[lane] - minX + 1;
    const auto colour0 = static_cast<std::int32_t>(quads.colour[0][lane]);
    const auto colour1 = static_cast<std::int32_t>(quads.colour[1][lane]);
    const float start0 = quads.depthStart[0][lane];
    const float start1 = quads.depthStart[1][lane];
    const float stepX0 = quads.depthStepX[0][lane];
    const float stepX1 = quads.depthStepX[1][lane];
    const float stepY0 = quads.depthStepY[0][lane];
    const float stepY1 = quads.depthStepY[1][lane];
    const int originY0 = quads.depthOriginY[0][lane];
    const int originY1 = quads.depthOriginY[1][lane];
    // The box's first column counted from each origin's.
    const auto shiftX0 = static_cast<float>(minX - quads.depthOriginX[0][lane]);
    const auto shiftX1 = static_cast<float>(minX - quads.depthOriginX[1][lane]);
    const std::size_t width = target.width;
    const auto rowStart = [&target, minX](int py) {
        return static_cast<std::size_t>(py) * target.width + static_cast<std::size_t>(minX);
    };
    int py = quads.fromY[lane];
    if (columns <= Lanes) {
        // Each lane's column and row in the pair, as multiples of the steps
        // (built from broadcasts rather than lane by lane).
        const I32x8 laneColumn = {0, 1, 2, 3, 0, 1, 2, 3};
        const I32x8 laneRow = {0, 0, 0, 0, 1, 1, 1, 1};
        I32x8 w[5]{};
        std::int32_t pairStep[5];
        for (std::size_t e = 0; e < 5; ++e) {
            const std::int32_t t = quads.edgeStepY[e][lane];
            w[e] = quads.edgeRow[e][lane] + laneColumn * quads.edgeStepX[e][lane] + laneRow * t;
            pairStep[e] = t + t;
        }
        const F32x8 columnsX = {0.0F, 1.0F, 2.0F, 3.0F, 0.0F, 1.0F, 2.0F, 3.0F};
        const F32x8 columns0 = columnsX + shiftX0;
        const F32x8 columns1 = columnsX + shiftX1;
        const F32x8 secondRow = {0.0F, 0.0F, 0.0F, 0.0F, 1.0F, 1.0F, 1.0F, 1.0F};
        for (; py < toY; py += 2) {
            const F32x8 rows0 = static_cast<float>(py - originY0) + secondRow;
            const F32x8 rows1 = static_cast<float>(py - originY1) + secondRow;
            const std::size_t at = rowStart(py);
            const auto upper = LoadLanes<F32x4>(target.depth + at);
            const auto lower = LoadLanes<F32x4>(target.depth + at + width);
            F32x8 stored = __builtin_shufflevector(upper, lower, 0, 1, 2, 3, 4, 5, 6, 7);
            const auto upperPixels = LoadLanes<I32x4>(target.pixels + at);
            const auto lowerPixels = LoadLanes<I32x4>(target.pixels + at + width);
            I32x8 pixels = __builtin_shufflevector(upperPixels, lowerPixels, 0, 1, 2, 3, 4, 5, 6, 7);
            ShadeLanes(w, (start0 + stepY0 * rows0) + columns0 * stepX0, (start1 + stepY1 * rows1) + columns1 * stepX1,
                       colour0, colour1, stored, pixels);
            StoreLanes(target.depth + at, __builtin_shufflevector(stored, stored, 0, 1, 2, 3));
            StoreLanes(target.depth + at + width, __builtin_shufflevector(stored, stored, 4, 5, 6, 7));
            StoreLanes(target.pixels + at, __builtin_shufflevector(pixels, pixels, 0, 1, 2, 3));
            StoreLanes(target.pixels + at + width, __builtin_shufflevector(pixels, pixels, 4, 5, 6, 7));
            for (std::size_t e = 0; e < 5; ++e) {
                w[e] += pairStep[e];
            }
        }
        if (py == toY) {
            // The last of an odd number of rows: the upper row's lanes alone.
            const I32x4 last[5] = {
                __builtin_shufflevector(w[0], w[0], 0, 1, 2, 3), __builtin_shufflevector(w[1], w[1], 0, 1, 2, 3),
                __builtin_shufflevector(w[2], w[2], 0, 1, 2, 3), __builtin_shufflevector(w[3], w[3], 0, 1, 2, 3),
                __builtin_shufflevector(w[4], w[4], 0, 1, 2, 3)};
            const F32x4 firstColumns = {0.0F, 1.0F, 2.0F, 3.0F};
            const std::size_t at = rowStart(py);
            auto stored = LoadLanes<F32x4>(target.depth + at);
            auto pixels = LoadLanes<I32x4>(target.pixels + at);
            ShadeLanes(last, (start0 + stepY0 * static_cast<float>(py - originY0)) + (firstColumns + shiftX0) * stepX0,
                       (start1 + stepY1 * static_cast<float>(py - originY1)) + (firstColumns + shiftX1) * stepX1,
                       colour0, colour1, stored, pixels);
            StoreLanes(target.depth + at, stored);
            StoreLanes(target.pixels + at, pixels);
        }
        return;
    }
    // Wider boxes: groups of Lanes, or of twice as many where the row has room.
    const bool wide = columns <= 2 * Lanes && minX + 2 * Lanes <= static_cast<int>(width);
    const int groups = wide ? 1 : (columns + Lanes - 1) / Lanes;
    const auto fill = [&](auto firstColumns, auto groupWidth) __attribute__((always_inline))
    {
        using Reals = decltype(firstColumns);
        using Ints = std::conditional_t<sizeof(Reals) == sizeof(I32x8), I32x8, I32x4>;
        Ints row[5];
        for (std::size_t e = 0; e < 5; ++e) {
            row[e] = quads.edgeRow[e][lane] + __builtin_convertvector(firstColumns, Ints) * quads.edgeStepX[e][lane];
        }
        for (; py <= toY; ++py) {
            const float z0 = start0 + stepY0 * static_cast<float>(py - originY0);
            const float z1 = start1 + stepY1 * static_cast<float>(py - originY1);
            Ints w[5] = {row[0], row[1], row[2], row[3], row[4]};
            Reals columns0 = firstColumns + shiftX0;
            Reals columns1 = firstColumns + shiftX1;
            for (int group = 0; group < groups; ++group) {
                const std::size_t at = rowStart(py) + static_cast<std::size_t>(group * groupWidth);
                auto stored = LoadLanes<Reals>(target.depth + at);
                auto pixels = LoadLanes<Ints>(target.pixels + at);
                ShadeLanes(w, z0 + columns0 * stepX0, z1 + columns1 * stepX1, colour0, colour1, stored, pixels);
                StoreLanes(target.depth + at, stored);
                StoreLanes(target.pixels + at, pixels);
                for (std::size_t e = 0; e < 5; ++e) {
                    w[e] += quads.edgeStepX[e][lane] * groupWidth;
                }
                columns0 += static_cast<float>(groupWidth);
                columns1 += static_cast<float>(groupWidth);
            }
            for (std::size_t e = 0; e < 5; ++e) {
                row[e] += quads.edgeStepY[e][lane];
            }
        }
    };
    if (wide) {
        fill(F32x8{0.0F, 1.0F, 2.0F, 3.0F, 4.0F, 5.0F, 6.0F, 7.0F}, 2 * Lanes);
    } else {
        fill(F32x4{0.0F, 1.0F, 2.0F, 3.0F}, Lanes);
    }
}

// Two small front-facing triangles (a, b, c) and (a, c, d) sharing the edge
// from a to c, each in one colour (its corners' mean, worked out before),
// over the box of the four: each pixel is tested once for both, Lanes at a
// time where the picture has room.
__attribute__((always_inline)) inline void FillQuad(const RasterVertex& a, const RasterVertex& b, const RasterVertex& c,
                                                    const RasterVertex& d, const std::int32_t (&area)[2],
                                                    std::uint32_t colour0, std::uint32_t colour1, const Target& target,
                                                    const PixelBox& box)
{
    const std::int32_t startX = box.minX * SubPixel;
    const std::int32_t startY = box.minY * SubPixel;
    const Edge<std::int32_t> edges[5] = {{b, c, startX, startY},
                                         {c, a, startX, startY},
                                         {a, b, startX, startY},
                                         {c, d, startX, startY},
                                         {d, a, startX, startY}};
    // Each triangle's inverse distance is worked from its own box's first
    // pixel with its own area, as drawing the triangle alone works it.
    const PixelOrigin origin[2] = {OriginOf(a, b, c), OriginOf(a, c, d)};
    const Gradient<float> depth[2] = {DepthGradient<float>(a, b, c, 1.0F / static_cast<float>(area[0]),
                                                           origin[0].x * SubPixel, origin[0].y * SubPixel),
                                      DepthGradient<float>(a, c, d, 1.0F / static_cast<float>(area[1]),
                                                           origin[1].x * SubPixel, origin[1].y * SubPixel)};
    const std::uint32_t colour[2] = {colour0, colour1};
    const int columns = box.maxX - box.minX + 1;
    const int padded = (columns + Lanes - 1) / Lanes * Lanes;
    const bool inLanes = box.minX + padded <= static_cast<int>(target.width);
    if (inLanes) {
        QuadBatch one;
        one.minX[0] = box.minX;
        one.maxX[0] = box.maxX;
        one.minY[0] = box.minY;
        one.fromY[0] = box.fromY;
        one.toY[0] = box.toY;
        for (std::size_t e = 0; e < 5; ++e) {
            one.edgeRow[e][0] = edges[e].AtRow(box.fromY - box.minY);
            one.edgeStepX[e][0] = edges[e].stepX;
            one.edgeStepY[e][0] = edges[e].stepY;
        }
        for (std::size_t t = 0; t < 2; ++t) {
            one.depthStart[t][0] = depth[t].atStart;
            one.depthStepX[t][0] = depth[t].stepX;
            one.depthStepY[t][0] = depth[t].stepY;
            one.depthOriginX[t][0] = origin[t].x;
            one.depthOriginY[t][0] = origin[t].y;
            one.colour[t][0] = colour[t];
        }
        FillQuadLanes(one, 0, target);
        return;
    }
    QuadSteps steps;
    for (int k = 0; k < columns; ++k) {
        const auto column = static_cast<std::size_t>(k);
        for (std::size_t e = 0; e < 5; ++e) {
            steps.edge[e][column] = edges[e].stepX * k;
        }
        for (std::size_t t = 0; t < 2; ++t) {
            steps.depth[t][column] = static_cast<float>(k + box.minX - origin[t].x) * depth[t].stepX;
        }
    }
    for (int py = box.fromY; py <= box.toY; ++py) {
        const int rows = py - box.minY;
        const std::int32_t w[5] = {edges[0].AtRow(rows), edges[1].AtRow(rows), edges[2].AtRow(rows),
                                   edges[3].AtRow(rows), edges[4].AtRow(rows)};
        const float z[2] = {depth[0].AtRow(py - origin[0].y), depth[1].AtRow(py - origin[1].y)};
        const std::size_t rowStart = static_cast<std::size_t>(py) * target.width + static_cast<std::size_t>(box.minX);
        for (int k = 0; k < columns; ++k) {
            ShadeQuad(w, z[0], z[1], steps, k, colour[0], colour[1],
                      target.depth[rowStart + static_cast<std::size_t>(k)],
                      target.pixels[rowStart + static_cast<std::size_t>(k)]);
        }
    }
}

} // namespace tervale::preview::fill
