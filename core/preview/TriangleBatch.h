#pragma once

// The set-up of several triangles of a mesh at once, a vector lane each, as
// that of a row of cells (see CellBatch.h): each is a quad whose second
// triangle draws nothing, and a small one is filled from the batch exactly as
// Draw fills it alone (its box, its edges, its inverse distance from its own
// box's first pixel, its corners' mean colour).
#include <cstddef>
#include <cstdint>

#include "preview/CellBatch.h"

namespace tervale::preview::fill {

using TriangleCorners = TriangleRaster::TriangleCorners;

// The triangles triangles[0 .. count − 1] (count at most BatchCells) set
// up; the lanes past count draw nothing.
__attribute__((always_inline)) inline void SetUpTriangles(const CellGrid& grid, const TriangleCorners* triangles,
                                                          const std::uint32_t* flatColours, std::size_t count,
                                                          const Bounds& bounds, CellBatch& out)
{
    // The corners' columns gathered lane by lane (x of a, b and c, then y):
    // a triangle's corners follow no pattern.
    std::int32_t gathered[6][BatchCells];
    float depths[3][BatchCells];
    std::int32_t present[BatchCells];
    std::uint32_t colours[BatchCells];
    for (std::size_t k = 0; k < BatchCells; ++k) {
        const TriangleCorners& triangle = triangles[k < count ? k : 0];
        const std::uint32_t corners[3] = {triangle.a, triangle.b, triangle.c};
        for (std::size_t n = 0; n < 3; ++n) {
            gathered[n][k] = grid.x[corners[n]];
            gathered[3 + n][k] = grid.y[corners[n]];
            depths[n][k] = grid.depth[corners[n]];
        }
        present[k] = k < count ? -1 : 0;
        colours[k] = flatColours[k < count ? k : 0];
    }
    const auto corner = [&](std::size_t n) __attribute__((always_inline))
    {
        return CornerLanes{LoadLanes<I32x8>(gathered[n]), LoadLanes<I32x8>(gathered[3 + n]),
                           LoadLanes<F32x8>(depths[n])};
    };
    const CornerLanes a = corner(0);
    const CornerLanes b = corner(1);
    const CornerLanes c = corner(2);

    const LaneBox box = TriangleBox(a, b, c, bounds);
    const I32x8 zero{};
    const I32x8 none = Empty(box) | ~LoadLanes<I32x8>(present);
    // Draw's own: a wide triangle's edges need 64 bits, a large one is shaded smoothly.
    const I32x8 wide = Max(Max(Max(a.x, b.x), c.x) - Min(Min(a.x, b.x), c.x),
                           Max(Max(a.y, b.y), c.y) - Min(Min(a.y, b.y), c.y)) >= SmallExtent;
    const I32x8 large = Large(box);
    const I32x8 area = Minus(Times(Minus(b.x, a.x), Minus(c.y, a.y)), Times(Minus(b.y, a.y), Minus(c.x, a.x)));
    const I32x8 work = Pick(none, zero, Pick(wide | large, zero + SplitWork, (area > 0) & (zero + FillWork)));
    StoreLanes(out.work, work);
    StoreBox(box, out);
    StoreLanes(out.colour[0], LoadLanes<I32x8>(colours));
    StoreLanes(out.colour[1], zero);

    const BoxStart start = StartOf(box);
    SetFirstEdges(a, b, c, start, out);
    // The second triangle draws nothing: its own edges have no pixel inside.
    const I32x8 all = zero - 1;
    SetEdge(a, b, start.x, start.y, start.rows, out, 3, all);
    SetEdge(a, b, start.x, start.y, start.rows, out, 4, all);
    SetDepth(a, b, c, 1.0F / ToReal(area), start.x, start.y, out, 0);
    SetDepth(a, b, c, 1.0F / ToReal(area), start.x, start.y, out, 1);
    for (std::size_t t = 0; t < 2; ++t) {
        StoreLanes(out.depthOriginX[t], box.minX);
        StoreLanes(out.depthOriginY[t], box.minY);
    }
}

} // namespace tervale::preview::fill
