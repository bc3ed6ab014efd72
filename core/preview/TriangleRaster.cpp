#include "preview/TriangleRaster.h"

#include "preview/CellBatch.h"
#include "preview/QuadFill.h"
#include "preview/TriangleBatch.h"
#include "shell/VectorClones.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstddef>
#include <type_traits>

namespace tervale::preview {
namespace {

using namespace fill;

// Sets a triangle up over its box, with edge functions of Int bits and the
// depth in Real numbers, and fills it.
template <typename Int, typename Real>
void Fill(const RasterVertex& a, const RasterVertex& b, const RasterVertex& c, const Target& target,
          const PixelBox& box)
{
    const Int area = (Int{b.X} - a.X) * (Int{c.Y} - a.Y) - (Int{b.Y} - a.Y) * (Int{c.X} - a.X);
    if (area <= 0) {
        return;
    }
    const Int startX = Int{box.minX} * SubPixel;
    const Int startY = Int{box.minY} * SubPixel;
    const Edge<Int> edges[3] = {{b, c, startX, startY},  // weighs corner a
                                {c, a, startX, startY},  // weighs corner b
                                {a, b, startX, startY}}; // weighs corner c
    const Gradient<Real> depth = DepthGradient<Real>(a, b, c, Real{1} / static_cast<Real>(area), startX, startY);
    if ((box.maxX - box.minX + 1) * (box.maxY - box.minY + 1) <= FlatBoxPixels) {
        // Too small for a change of colour across it to show: one colour, the corners' mean.
        FillBox(edges, depth, MeanColour(a, b, c), target, box);
        return;
    }
    // The colours in fixed point need the precision of doubles however thin
    // the triangle. Each edge value is its corner's weight times the area.
    const double inverse = 1.0 / static_cast<double>(area);
    const auto smooth = [&edges, inverse](std::uint32_t va, std::uint32_t vb, std::uint32_t vc) {
        const auto weigh = [va, vb, vc, inverse](Int p, Int q, Int r) {
            return (static_cast<double>(p) * va + static_cast<double>(q) * vb + static_cast<double>(r) * vc) * inverse;
        };
        return FixedStep{Wrapped(weigh(edges[0].value, edges[1].value, edges[2].value)),
                         Wrapped(weigh(edges[0].stepX, edges[1].stepX, edges[2].stepX)),
                         Wrapped(weigh(edges[0].stepY, edges[1].stepY, edges[2].stepY))};
    };
    const FixedStep colour[3] = {smooth(a.Red, b.Red, c.Red), smooth(a.Green, b.Green, c.Green),
                                 smooth(a.Blue, b.Blue, c.Blue)};
    FillSpans(edges, depth, colour, target, box);
}

// The pixels whose centres the box of some corners holds, cut to the picture,
// and the rows of them drawn. Returns the box's larger side in fixed point,
// or −1 when it holds no pixel to draw: most triangles of a relief far from
// the eye end here.
template <std::size_t Count>
__attribute__((always_inline)) inline std::int32_t BoxOf(const std::array<const RasterVertex*, Count>& corners,
                                                         const Bounds& bounds, PixelBox& box)
{
    std::int32_t lowX = corners[0]->X;
    std::int32_t highX = lowX;
    std::int32_t lowY = corners[0]->Y;
    std::int32_t highY = lowY;
    for (std::size_t k = 1; k < Count; ++k) {
        lowX = std::min(lowX, corners[k]->X);
        highX = std::max(highX, corners[k]->X);
        lowY = std::min(lowY, corners[k]->Y);
        highY = std::max(highY, corners[k]->Y);
    }
    const auto firstPixel = [](std::int32_t fixed) { return (fixed + SubPixel - 1) >> SubPixelBits; };
    const auto lastPixel = [](std::int32_t fixed) { return fixed >> SubPixelBits; };
    box.minY = std::max(firstPixel(lowY), 0);
    box.maxY = std::min(lastPixel(highY), bounds.height - 1);
    box.fromY = std::max(box.minY, bounds.firstRow);
    box.toY = std::min(box.maxY, bounds.endRow - 1);
    box.minX = std::max(firstPixel(lowX), 0);
    box.maxX = std::min(lastPixel(highX), bounds.width - 1);
    if (box.fromY > box.toY || box.minX > box.maxX) {
        return -1;
    }
    return std::max(highX - lowX, highY - lowY);
}

// The quad (a, b, c, d) when it is small: both triangles filled in one pass,
// or nothing when both face away or neither has a pixel here. False when its
// triangles are to be drawn one by one.
__attribute__((always_inline)) inline bool FillSmallQuad(const RasterVertex& a, const RasterVertex& b,
                                                         const RasterVertex& c, const RasterVertex& d,
                                                         const TriangleRaster::QuadColours& flat, const Target& target,
                                                         const Bounds& bounds)
{
    PixelBox box{};
    const std::int32_t extent = BoxOf<4>({&a, &b, &c, &d}, bounds, box);
    if (extent < 0) {
        return true; // neither triangle has a pixel here
    }
    if (extent >= SmallExtent || (box.maxX - box.minX + 1) * (box.maxY - box.minY + 1) > FlatBoxPixels) {
        return false;
    }
    const auto cross = [&a](const RasterVertex& p, const RasterVertex& q) {
        return (p.X - a.X) * (q.Y - a.Y) - (p.Y - a.Y) * (q.X - a.X);
    };
    const std::int32_t area[2] = {cross(b, c), cross(c, d)};
    if (area[0] > 0 && area[1] > 0) {
        FillQuad(a, b, c, d, area, flat.first, flat.second, target, box);
        return true;
    }
    return area[0] <= 0 && area[1] <= 0; // both back faces draw nothing
}

} // namespace

bool RasterVertex::Set(float x, float y, float depth, float red, float green, float blue)
{
    if (!SetPosition(x, y, depth)) {
        return false;
    }
    SetColour(red, green, blue);
    return true;
}

void RasterVertex::SetColour(float red, float green, float blue)
{
    const auto component = [](float value) {
        return static_cast<std::uint32_t>(std::clamp(value, 0.0F, 255.0F) * ColourScale + ColourScale / 2.0F);
    };
    Red = component(red);
    Green = component(green);
    Blue = component(blue);
}

TriangleRaster::TriangleRaster(ShadedPicture& picture) : TriangleRaster(picture, 0, picture.Height())
{
}

TriangleRaster::TriangleRaster(ShadedPicture& picture, int firstRow, int endRow)
    : m_pixels(picture.Pixels()), m_depth(picture.Depth()), m_width(picture.Width()), m_height(picture.Height()),
      m_firstRow(std::max(firstRow, 0)), m_endRow(std::min(endRow, picture.Height()))
{
}

void TriangleRaster::Draw(const RasterVertex& a, const RasterVertex& b, const RasterVertex& c)
{
    PixelBox box{};
    const std::int32_t extent = BoxOf<3>({&a, &b, &c}, {m_width, m_height, m_firstRow, m_endRow}, box);
    if (extent < 0) {
        return;
    }
    const Target target{m_pixels, m_depth, static_cast<std::size_t>(m_width)};
    if (extent < SmallExtent) {
        Fill<std::int32_t, float>(a, b, c, target, box);
    } else {
        Fill<std::int64_t, double>(a, b, c, target, box);
    }
}

std::uint32_t TriangleRaster::FlatColour(const RasterVertex& a, const RasterVertex& b, const RasterVertex& c)
{
    return MeanColour(a, b, c);
}

TriangleRaster::QuadColours TriangleRaster::FlatColours(const RasterVertex& a, const RasterVertex& b,
                                                        const RasterVertex& c, const RasterVertex& d)
{
    return {MeanColour(a, b, c), MeanColour(a, c, d)};
}

void TriangleRaster::DrawQuad(const RasterVertex& a, const RasterVertex& b, const RasterVertex& c,
                              const RasterVertex& d)
{
    DrawQuad(a, b, c, d, FlatColours(a, b, c, d));
}

void TriangleRaster::DrawQuad(const RasterVertex& a, const RasterVertex& b, const RasterVertex& c,
                              const RasterVertex& d, const QuadColours& flat)
{
    if (!FillSmallQuad(a, b, c, d, flat, {m_pixels, m_depth, static_cast<std::size_t>(m_width)},
                       {m_width, m_height, m_firstRow, m_endRow})) {
        Draw(a, b, c);
        Draw(a, c, d);
    }
}

// Most of a frame's cells come here, set up a row of a block at a time:
// compiled for the wider registers of newer processors too, which spares the
// lanes' fill spilling its edge values.
TERVALE_FLOAT_CLONES void TriangleRaster::DrawCells(const CellGrid& grid, int x, int firstY, int endY)
{
    const Target target{m_pixels, m_depth, static_cast<std::size_t>(m_width)};
    const Bounds bounds{m_width, m_height, m_firstRow, m_endRow};
    const auto side = static_cast<std::size_t>(grid.side);
    CellBatch batch;
    for (int y = firstY; y < endY; ++y) {
        const std::size_t at = static_cast<std::size_t>(y) * side + static_cast<std::size_t>(x);
        SetUpCells(grid, at, bounds, batch);
        for (std::size_t lane = 0; lane < BatchCells; ++lane) {
            const std::int32_t work = batch.work[lane];
            if (work == NoWork) {
                continue;
            }
            if (work != SplitWork && RoomForLanes(batch, lane, m_width)) {
                FillQuadLanes(batch, lane, target);
                continue;
            }
            // The cell's corners by index, as the mesh's quad names them.
            const std::size_t topLeft = at + lane;
            const bool flipped = grid.flipped[topLeft] != 0;
            const RasterVertex a = grid.Corner(flipped ? topLeft + 1 : topLeft);
            const RasterVertex b = grid.Corner(flipped ? topLeft + side + 1 : topLeft + 1);
            const RasterVertex c = grid.Corner(flipped ? topLeft + side : topLeft + side + 1);
            const RasterVertex d = grid.Corner(flipped ? topLeft : topLeft + side);
            if (work == FillWork) {
                const std::int32_t area[2] = {batch.area[0][lane], batch.area[1][lane]};
                const PixelBox box{batch.minX[lane], batch.maxX[lane],  batch.minY[lane],
                                   batch.maxY[lane], batch.fromY[lane], batch.toY[lane]};
                FillQuad(a, b, c, d, area, batch.colour[0][lane], batch.colour[1][lane], target, box);
            } else {
                Draw(a, b, c);
                Draw(a, c, d);
            }
        }
    }
}

// The triangles cut at the water line, a batch at a time, as the cells.
TERVALE_FLOAT_CLONES void TriangleRaster::DrawTriangles(const CellGrid& grid, const TriangleCorners* triangles,
                                                        const std::uint32_t* flatColours, std::size_t count)
{
    const Target target{m_pixels, m_depth, static_cast<std::size_t>(m_width)};
    const Bounds bounds{m_width, m_height, m_firstRow, m_endRow};
    CellBatch batch;
    for (std::size_t first = 0; first < count; first += BatchCells) {
        const std::size_t lanes = std::min(count - first, BatchCells);
        SetUpTriangles(grid, triangles + first, flatColours + first, lanes, bounds, batch);
        for (std::size_t lane = 0; lane < lanes; ++lane) {
            const std::int32_t work = batch.work[lane];
            if (work == NoWork) {
                continue;
            }
            if (work == FillWork && RoomForLanes(batch, lane, m_width)) {
                FillQuadLanes(batch, lane, target);
            } else {
                const TriangleCorners& triangle = triangles[first + lane];
                Draw(grid.Corner(triangle.a), grid.Corner(triangle.b), grid.Corner(triangle.c));
            }
        }
    }
}

void TriangleRaster::DrawBox(const Box& box)
{
    const int shadeFrom = box.x1 - std::max((box.x1 - box.x0) / 3, 1);
    const auto width = static_cast<std::size_t>(m_width);
    for (int y = std::max(box.y0, m_firstRow); y < std::min(box.y1, m_endRow); ++y) {
        for (int x = std::max(box.x0, 0); x < std::min(box.x1, m_width); ++x) {
            const std::size_t at = static_cast<std::size_t>(y) * width + static_cast<std::size_t>(x);
            if (box.depth <= m_depth[at]) {
                continue;
            }
            const bool onRim = x == box.x0 || y == box.y0 || x == box.x1 - 1 || y == box.y1 - 1;
            m_depth[at] = box.depth;
            m_pixels[at] = onRim ? box.rim : x >= shadeFrom ? box.shade : box.body;
        }
    }
}

} // namespace tervale::preview
