#pragma once

// The fill of a small quad: two small front-facing triangles sharing an edge,
// each in one colour, tested once per pixel for both. Most cells of a relief
// seen whole cover a few pixels, so much of a frame goes here.
#include <bit>
#include <cstdint>
#include <cstring>

#include "preview/TriangleFill.h"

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
    const float zk = std::bit_cast<float>(pick(std::bit_cast<std::uint32_t>(z0 + steps.depth[0][column]),
                                               std::bit_cast<std::uint32_t>(z1 + steps.depth[1][column])));
    const float stored = depth;
    const bool drawn = ((first & second) >= 0) & (zk > stored);
    depth = drawn ? zk : stored;
    pixel = drawn ? pick(colour0, colour1) : pixel;
}

using I32x4 = std::int32_t __attribute__((vector_size(16)));
using F32x4 = float __attribute__((vector_size(16)));

// Cells set up together, a lane each: a row of a block's cells.
constexpr std::size_t BatchCells = 8;

// Small quads set up for FillQuadLanes, each field a lane per quad: the box
// of pixels, each edge's value at the first pixel of the first row drawn
// (bias included) and its steps, each triangle's inverse distance at the
// box's first pixel and its steps, and each triangle's colour.
struct QuadBatch {
    std::int32_t minX[BatchCells], maxX[BatchCells], minY[BatchCells], fromY[BatchCells], toY[BatchCells];
    std::int32_t edgeRow[5][BatchCells], edgeStepX[5][BatchCells], edgeStepY[5][BatchCells];
    float depthStart[2][BatchCells], depthStepX[2][BatchCells], depthStepY[2][BatchCells];
    std::uint32_t colour[2][BatchCells];
};

// A small quad's pixels Lanes at a time, each as ShadeQuad draws it, where
// the picture has room for the last lanes of each row: those past the box
// are outside both triangles and written back as they were. The edge values
// step from row to row in whole numbers; the inverse distances are worked
// from the box's first row and column, so that each pixel gets the same
// value whatever rows a band draws.
__attribute__((always_inline)) inline void FillQuadLanes(const QuadBatch& quads, std::size_t lane, const Target& target)
{
    const int minX = quads.minX[lane];
    const int minY = quads.minY[lane];
    const int groups = (quads.maxX[lane] - minX + Lanes) / Lanes;
    I32x4 row[5];
    I32x4 groupStep[5];
    for (std::size_t e = 0; e < 5; ++e) {
        const std::int32_t s = quads.edgeStepX[e][lane];
        row[e] = quads.edgeRow[e][lane] + I32x4{0, s, s + s, s + s + s};
        groupStep[e] = I32x4{} + s * Lanes;
    }
    const F32x4 firstColumns = {0.0F, 1.0F, 2.0F, 3.0F};
    const auto colour0 = static_cast<std::int32_t>(quads.colour[0][lane]);
    const auto colour1 = static_cast<std::int32_t>(quads.colour[1][lane]);
    const float depthStepX0 = quads.depthStepX[0][lane];
    const float depthStepX1 = quads.depthStepX[1][lane];
    for (int py = quads.fromY[lane]; py <= quads.toY[lane]; ++py) {
        const auto rows = static_cast<float>(py - minY);
        const float z0 = quads.depthStart[0][lane] + quads.depthStepY[0][lane] * rows;
        const float z1 = quads.depthStart[1][lane] + quads.depthStepY[1][lane] * rows;
        const std::size_t rowStart = static_cast<std::size_t>(py) * target.width + static_cast<std::size_t>(minX);
        I32x4 w[5] = {row[0], row[1], row[2], row[3], row[4]};
        F32x4 columns = firstColumns;
        for (int group = 0; group < groups; ++group) {
            const I32x4 first = w[0] | w[1] | w[2];
            const I32x4 second = w[3] | w[4] | ~w[1];
            const I32x4 inFirst = first >= 0;
            const I32x4 zBits = (std::bit_cast<I32x4>(z0 + columns * depthStepX0) & inFirst) |
                                (std::bit_cast<I32x4>(z1 + columns * depthStepX1) & ~inFirst);
            const std::size_t at = rowStart + static_cast<std::size_t>(group * Lanes);
            F32x4 stored;
            I32x4 pixels;
            std::memcpy(&stored, target.depth + at, sizeof stored);
            std::memcpy(&pixels, target.pixels + at, sizeof pixels);
            const I32x4 drawn = ((first & second) >= 0) & (std::bit_cast<F32x4>(zBits) > stored);
            const I32x4 depthBits = (zBits & drawn) | (std::bit_cast<I32x4>(stored) & ~drawn);
            pixels = (((colour0 & inFirst) | (colour1 & ~inFirst)) & drawn) | (pixels & ~drawn);
            std::memcpy(target.depth + at, &depthBits, sizeof depthBits);
            std::memcpy(target.pixels + at, &pixels, sizeof pixels);
            for (std::size_t e = 0; e < 5; ++e) {
                w[e] += groupStep[e];
            }
            columns += static_cast<float>(Lanes);
        }
        for (std::size_t e = 0; e < 5; ++e) {
            row[e] += quads.edgeStepY[e][lane];
        }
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
    // One division for both triangles.
    const float inverse = 1.0F / (static_cast<float>(area[0]) * static_cast<float>(area[1]));
    const Gradient<float> depth[2] = {
        DepthGradient<float>(a, b, c, static_cast<float>(area[1]) * inverse, startX, startY),
        DepthGradient<float>(a, c, d, static_cast<float>(area[0]) * inverse, startX, startY)};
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
            steps.depth[t][column] = static_cast<float>(k) * depth[t].stepX;
        }
    }
    for (int py = box.fromY; py <= box.toY; ++py) {
        const int rows = py - box.minY;
        const std::int32_t w[5] = {edges[0].AtRow(rows), edges[1].AtRow(rows), edges[2].AtRow(rows),
                                   edges[3].AtRow(rows), edges[4].AtRow(rows)};
        const float z[2] = {depth[0].AtRow(rows), depth[1].AtRow(rows)};
        const std::size_t rowStart = static_cast<std::size_t>(py) * target.width + static_cast<std::size_t>(box.minX);
        for (int k = 0; k < columns; ++k) {
            ShadeQuad(w, z[0], z[1], steps, k, colour[0], colour[1],
                      target.depth[rowStart + static_cast<std::size_t>(k)],
                      target.pixels[rowStart + static_cast<std::size_t>(k)]);
        }
    }
}

} // namespace tervale::preview::fill
