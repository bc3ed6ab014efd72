#pragma once

// The set-up of a row of a mesh's cells at once, a vector lane each: their
// boxes, what each asks of the raster, and for the small ones their edges
// and inverse distances, worked exactly as the set-up of one quad works them
// (the same operations on the same values, so the same bits). Most cells of
// a relief seen whole cover a few pixels, and setting each up alone cost more
// than filling it.
#include <cstddef>
#include <cstdint>

#include "preview/QuadFill.h"

namespace tervale::preview::fill {

static_assert(sizeof(I32x8) / sizeof(std::int32_t) == BatchCells);

using CellGrid = TriangleRaster::CellGrid;

// What a cell of a batch asks of the raster: nothing (off the rows, facing
// away, or drawn as triangles elsewhere); a fill from the batch's set-up (a
// small quad facing the viewer); its two triangles drawn one by one; or a
// fill from the batch's set-up that draws exactly what drawing its triangles
// one by one would (where each triangle that faces the viewer is small
// enough to be drawn in one colour), else its triangles one by one.
constexpr std::int32_t NoWork = 0;
constexpr std::int32_t FillWork = 1;
constexpr std::int32_t SplitWork = 2;
constexpr std::int32_t SplitFillWork = 3;

// A batch of cells: the quads' set-up and, for each cell, its work and its
// triangles' areas (twice, in fixed point).
struct CellBatch : QuadBatch {
    std::int32_t work[BatchCells];
    std::int32_t maxY[BatchCells];
    std::int32_t area[2][BatchCells];
};

// The picture's size and the rows drawn.
struct Bounds {
    int width, height, firstRow, endRow;
};

// Lanes of yes where mask is all ones, of no where it is 0.
__attribute__((always_inline)) inline I32x8 Pick(I32x8 mask, I32x8 yes, I32x8 no)
{
    return (yes & mask) | (no & ~mask);
}

__attribute__((always_inline)) inline I32x8 Min(I32x8 p, I32x8 q)
{
    return Pick(p < q, p, q);
}

__attribute__((always_inline)) inline I32x8 Max(I32x8 p, I32x8 q)
{
    return Pick(p > q, p, q);
}

// Whole number arithmetic that wraps: the lanes of cells that are not
// filled may hold anything.
__attribute__((always_inline)) inline I32x8 Plus(I32x8 p, I32x8 q)
{
    return BitCast<I32x8>(BitCast<U32x8>(p) + BitCast<U32x8>(q));
}

__attribute__((always_inline)) inline I32x8 Minus(I32x8 p, I32x8 q)
{
    return BitCast<I32x8>(BitCast<U32x8>(p) - BitCast<U32x8>(q));
}

__attribute__((always_inline)) inline I32x8 Times(I32x8 p, I32x8 q)
{
    return BitCast<I32x8>(BitCast<U32x8>(p) * BitCast<U32x8>(q));
}

__attribute__((always_inline)) inline F32x8 ToReal(I32x8 lanes)
{
    return __builtin_convertvector(lanes, F32x8);
}

// The pixels whose centres the box lowX..highX, lowY..highY (fixed point)
// holds, cut to the picture, and the rows of them drawn, as BoxOf finds them.
struct LaneBox {
    I32x8 minX, maxX, minY, maxY, fromY, toY;
};

__attribute__((always_inline)) inline LaneBox BoxLanes(I32x8 lowX, I32x8 highX, I32x8 lowY, I32x8 highY,
                                                       const Bounds& bounds)
{
    const I32x8 zero{};
    LaneBox box;
    box.minY = Max((lowY + (SubPixel - 1)) >> SubPixelBits, zero);
    box.maxY = Min(highY >> SubPixelBits, zero + (bounds.height - 1));
    box.fromY = Max(box.minY, zero + bounds.firstRow);
    box.toY = Min(box.maxY, zero + (bounds.endRow - 1));
    box.minX = Max((lowX + (SubPixel - 1)) >> SubPixelBits, zero);
    box.maxX = Min(highX >> SubPixelBits, zero + (bounds.width - 1));
    return box;
}

// Whether a box holds no pixel of the rows drawn, and whether it holds more
// than a flat fill takes.
__attribute__((always_inline)) inline I32x8 Empty(const LaneBox& box)
{
    return (box.fromY > box.toY) | (box.minX > box.maxX);
}

__attribute__((always_inline)) inline I32x8 Large(const LaneBox& box)
{
    return Times(box.maxX - box.minX + 1, box.maxY - box.minY + 1) > FlatBoxPixels;
}

__attribute__((always_inline)) inline void StoreBox(const LaneBox& box, CellBatch& out)
{
    StoreLanes(out.minX, box.minX);
    StoreLanes(out.maxX, box.maxX);
    StoreLanes(out.minY, box.minY);
    StoreLanes(out.maxY, box.maxY);
    StoreLanes(out.fromY, box.fromY);
    StoreLanes(out.toY, box.toY);
}

// The corners of a batch's cells in one order: a, b, c, d as the mesh's quads
// take them (the triangles (a, b, c) and (a, c, d)).
struct CornerLanes {
    I32x8 x, y;
    F32x8 depth;
};

// The box of a triangle's corners, as BoxLanes takes it.
__attribute__((always_inline)) inline LaneBox TriangleBox(const CornerLanes& a, const CornerLanes& b,
                                                          const CornerLanes& c, const Bounds& bounds)
{
    return BoxLanes(Min(Min(a.x, b.x), c.x), Max(Max(a.x, b.x), c.x), Min(Min(a.y, b.y), c.y), Max(Max(a.y, b.y), c.y),
                    bounds);
}

// The edge from p to q over boxes starting at (startX, startY), as Edge sets it
// up, stored for rows from fromY on; in the lanes of off, an edge no pixel is
// inside, so that the one triangle that uses it draws nothing.
__attribute__((always_inline)) inline void SetEdge(const CornerLanes& p, const CornerLanes& q, I32x8 startX,
                                                   I32x8 startY, I32x8 rows, QuadBatch& out, std::size_t e,
                                                   I32x8 off = I32x8{})
{
    const I32x8 dx = Minus(q.x, p.x);
    const I32x8 dy = Minus(p.y, q.y); // the negated change in y
    const I32x8 stepX = Times(dy, I32x8{} + SubPixel);
    const I32x8 stepY = Times(dx, I32x8{} + SubPixel);
    const I32x8 value = Plus(Times(dx, Minus(startY, p.y)), Times(dy, Minus(startX, p.x)));
    // Bias −1 leaves pixel centres on the edge out, but where the edge runs down or exactly left.
    const I32x8 bias = ~((dy < 0) | ((dy == 0) & (dx < 0)));
    constexpr std::int32_t Outside = INT32_MIN / 2;
    StoreLanes(out.edgeRow[e], Pick(off, I32x8{} + Outside, Plus(Plus(value, bias), Times(stepY, rows))));
    StoreLanes(out.edgeStepX[e], stepX & ~off);
    StoreLanes(out.edgeStepY[e], stepY & ~off);
}

// Where a box's edge values and inverse distances are worked from: its first
// pixel in fixed point, and the rows from there to the first row drawn.
struct BoxStart {
    I32x8 x, y, rows;
};

__attribute__((always_inline)) inline BoxStart StartOf(const LaneBox& box)
{
    const I32x8 scale = I32x8{} + SubPixel;
    return {Times(box.minX, scale), Times(box.minY, scale), box.fromY - box.minY};
}

// The edges of a quad's first triangle (a, b, c), edges 0, 1 and 2 (edge 1,
// from c to a, is the one it shares with the second).
__attribute__((always_inline)) inline void SetFirstEdges(const CornerLanes& a, const CornerLanes& b,
                                                         const CornerLanes& c, const BoxStart& start, QuadBatch& out)
{
    SetEdge(b, c, start.x, start.y, start.rows, out, 0);
    SetEdge(c, a, start.x, start.y, start.rows, out, 1);
    SetEdge(a, b, start.x, start.y, start.rows, out, 2);
}

// The inverse distance over the triangles (a, b, c) from (startX, startY),
// as DepthGradient works it.
__attribute__((always_inline)) inline void SetDepth(const CornerLanes& a, const CornerLanes& b, const CornerLanes& c,
                                                    F32x8 inverseArea, I32x8 startX, I32x8 startY, QuadBatch& out,
                                                    std::size_t t)
{
    const F32x8 x1 = ToReal(Minus(b.x, a.x));
    const F32x8 y1 = ToReal(Minus(b.y, a.y));
    const F32x8 x2 = ToReal(Minus(c.x, a.x));
    const F32x8 y2 = ToReal(Minus(c.y, a.y));
    const F32x8 d1 = b.depth - a.depth;
    const F32x8 d2 = c.depth - a.depth;
    const F32x8 perX = (d1 * y2 - d2 * y1) * inverseArea;
    const F32x8 perY = (d2 * x1 - d1 * x2) * inverseArea;
    const F32x8 scale = F32x8{} + static_cast<float>(SubPixel);
    StoreLanes(out.depthStart[t], a.depth + perX * ToReal(Minus(startX, a.x)) + perY * ToReal(Minus(startY, a.y)));
    StoreLanes(out.depthStepX[t], perX * scale);
    StoreLanes(out.depthStepY[t], perY * scale);
}

// The cells grid.cells + at .. at + BatchCells − 1 of one row, set up.
__attribute__((always_inline)) inline void SetUpCells(const CellGrid& grid, std::size_t at, const Bounds& bounds,
                                                      CellBatch& out)
{
    const std::size_t below = at + static_cast<std::size_t>(grid.side);
    const auto corners = [&grid](std::size_t from) __attribute__((always_inline))
    {
        return CornerLanes{LoadLanes<I32x8>(grid.x + from), LoadLanes<I32x8>(grid.y + from),
                           LoadLanes<F32x8>(grid.depth + from)};
    };
    const CornerLanes topLeft = corners(at);
    const CornerLanes topRight = corners(at + 1);
    const CornerLanes bottomLeft = corners(below);
    const CornerLanes bottomRight = corners(below + 1);
    // A cell split along its other diagonal starts from its top-right corner.
    const I32x8 flipped = LoadLanes<I32x8>(grid.flipped + at);
    const auto pick = [flipped](const CornerLanes& yes, const CornerLanes& no) __attribute__((always_inline))
    {
        return CornerLanes{Pick(flipped, yes.x, no.x), Pick(flipped, yes.y, no.y),
                           BitCast<F32x8>(Pick(flipped, BitCast<I32x8>(yes.depth), BitCast<I32x8>(no.depth)))};
    };
    const CornerLanes a = pick(topRight, topLeft);
    const CornerLanes b = pick(bottomRight, topRight);
    const CornerLanes c = pick(bottomLeft, bottomRight);
    const CornerLanes d = pick(topLeft, bottomLeft);

    const I32x8 lowX = Min(Min(a.x, b.x), Min(c.x, d.x));
    const I32x8 highX = Max(Max(a.x, b.x), Max(c.x, d.x));
    const I32x8 lowY = Min(Min(a.y, b.y), Min(c.y, d.y));
    const I32x8 highY = Max(Max(a.y, b.y), Max(c.y, d.y));
    const LaneBox box = BoxLanes(lowX, highX, lowY, highY, bounds);
    const I32x8 zero{};
    const I32x8 none = Empty(box) | ~LoadLanes<I32x8>(grid.quad + at);
    const I32x8 wide = Max(highX - lowX, highY - lowY) >= SmallExtent;
    const I32x8 large = wide | Large(box);
    const auto cross = [&a](const CornerLanes& p, const CornerLanes& q) __attribute__((always_inline))
    {
        return Minus(Times(Minus(p.x, a.x), Minus(q.y, a.y)), Times(Minus(p.y, a.y), Minus(q.x, a.x)));
    };
    const I32x8 area0 = cross(b, c);
    const I32x8 area1 = cross(c, d);
    // A wide cell's areas may wrap in 32 bits: only Draw, in 64 bits, tells
    // whether it faces away.
    const I32x8 front = (area0 > 0) & (area1 > 0);
    const I32x8 back = (area0 <= 0) & (area1 <= 0) & ~wide;
    const I32x8 split = large | ~(front | back);
    // Each triangle's own box, as Draw finds it; Draw would fill a triangle
    // in one colour where it is not large (or draw nothing, facing away).
    const LaneBox box0 = TriangleBox(a, b, c, bounds);
    const LaneBox box1 = TriangleBox(a, c, d, bounds);
    const I32x8 splitFill = split & ~wide & ((area0 <= 0) | ~Large(box0)) & ((area1 <= 0) | ~Large(box1));
    // Nothing (both triangles facing away draw nothing either way); else a
    // large cell, or one facing partly away, as two triangles, filled where
    // that draws the same; else a fill.
    const I32x8 work =
        Pick(none | back, zero,
             Pick(split, Pick(splitFill, zero + SplitFillWork, zero + SplitWork), front & (zero + FillWork)));
    StoreLanes(out.work, work);
    StoreLanes(out.area[0], area0);
    StoreLanes(out.area[1], area1);
    StoreBox(box, out);
    StoreLanes(out.colour[0], LoadLanes<I32x8>(grid.colour0 + at));
    StoreLanes(out.colour[1], LoadLanes<I32x8>(grid.colour1 + at));

    // A triangle facing away has no pixel inside all three of its edges
    // (their values add up to its area, or less), so it draws nothing here either.
    const BoxStart start = StartOf(box);
    SetFirstEdges(a, b, c, start, out);
    SetEdge(c, d, start.x, start.y, start.rows, out, 3);
    SetEdge(d, a, start.x, start.y, start.rows, out, 4);
    // Each triangle's inverse distance is worked from its own box with its
    // own area's inverse, as drawing the triangle alone works it.
    const I32x8 scale = zero + SubPixel;
    StoreLanes(out.depthOriginX[0], box0.minX);
    StoreLanes(out.depthOriginY[0], box0.minY);
    StoreLanes(out.depthOriginX[1], box1.minX);
    StoreLanes(out.depthOriginY[1], box1.minY);
    SetDepth(a, b, c, 1.0F / ToReal(area0), Times(box0.minX, scale), Times(box0.minY, scale), out, 0);
    SetDepth(a, c, d, 1.0F / ToReal(area1), Times(box1.minX, scale), Times(box1.minY, scale), out, 1);
}

} // namespace tervale::preview::fill
