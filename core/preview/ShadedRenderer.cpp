/*
 * Turns a level into a shaded picture in two parallel passes over horizontal bands, with the
 * object boxes placed between them. The mesh and the colours derived from it outlive a frame and
 * are rebuilt when the mesh reports a change. The first pass projects the corners and boxes them
 * by block, and the second draws, each band clearing and filling its own rows. Drawing reads
 * corners and boxes written by other bands, so the first pass must be over before the second
 * starts. The time each band took then shifts the row bounds for the next frame.
 */
#include "preview/ShadedRenderer.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>

#include "mapview/MarkerPainter.h"

namespace tervale::preview {
namespace {

using level::HeightMap;

constexpr int Side = HeightMap::Size;
// Subtracted from map coordinates so that the world's origin lies in the middle of the map.
constexpr float Half = Side / 2.0F;
// Object boxes in grid units: width and height, for a shaman and for the rest.
constexpr float ShamanWidth = 1.6F;
constexpr float ShamanHeight = 4.5F;
constexpr float ObjectWidth = 0.9F;
constexpr float ObjectHeight = 2.2F;
constexpr std::uint32_t RimPixel = 0xFF141414U;
constexpr std::uint8_t ShamanKind = 7;
constexpr std::uint8_t ShamanClass = 1;

float Exaggeration(const ShadedOptions& options)
{
    return std::clamp(options.Exaggeration, ShadedOptions::MinExaggeration, ShadedOptions::MaxExaggeration);
}

// The first and last pixel whose centre lies at or past, or at or before, a
// fixed point coordinate.
int FirstPixel(std::int32_t fixed)
{
    // Adding one less than a whole pixel before the shift rounds up. With 4 sub-pixel bits, for
    // example, 33 gives 48 >> 4 = 3, where LastPixel gives 2.
    return (fixed + (1 << RasterVertex::SubPixelBits) - 1) >> RasterVertex::SubPixelBits;
}

int LastPixel(std::int32_t fixed)
{
    return fixed >> RasterVertex::SubPixelBits;
}

// A triangle's corner in view space with its colour, for clipping.
struct ClipCorner {
    Vec3 view;
    std::array<float, 3> colour;
};

// Sutherland-Hodgman: keeps the part of a triangle in front of the near plane.
int ClipToNearPlane(const std::array<ClipCorner, 3>& in, std::array<ClipCorner, 4>& out)
{
    // Walks the edges p to q in order, writing p if it is in front and then the point where the
    // edge crosses the plane, so the corners keep their turning direction. The result is 0
    // corners, 3, or 4 when just one corner is cut off, which is why out holds four.
    int written = 0;
    for (std::size_t k = 0; k < 3; ++k) {
        const ClipCorner& p = in[k];
        const ClipCorner& q = in[(k + 1) % 3];
        const float sp = p.view.Z - ViewProjection::NearPlane;
        const float sq = q.view.Z - ViewProjection::NearPlane;
        if (sp >= 0.0F) {
            out[static_cast<std::size_t>(written++)] = p;
        }
        if ((sp >= 0.0F) != (sq >= 0.0F)) {
            // The two distances lie on different sides of the plane, so the divisor is not zero.
            // With sp = 3 and sq = −1, t is 0.75, three quarters of the way from p to q. Colours
            // are mixed by the same share as positions.
            const float t = sp / (sp - sq);
            ClipCorner& mid = out[static_cast<std::size_t>(written++)];
            mid.view = {p.view.X + (q.view.X - p.view.X) * t, p.view.Y + (q.view.Y - p.view.Y) * t,
                        p.view.Z + (q.view.Z - p.view.Z) * t};
            for (std::size_t c = 0; c < 3; ++c) {
                mid.colour[c] = p.colour[c] + (q.colour[c] - p.colour[c]) * t;
            }
        }
    }
    return written;
}

} // namespace

ShadedRenderer::ShadedRenderer(int bands) : m_workers(bands)
{
}

bool ShadedRenderer::IsShaman(const level::ObjectRecord& record)
{
    return record.Player < 4 && record.UnitId1 == ShamanKind && record.UnitId2 == ShamanClass;
}

Vec3 ShadedRenderer::ObjectFoot(const level::Level& level, const level::ObjectRecord& record, float exaggeration)
{
    // The marker's centre pixel on the 512-pixel map is 2 × position − 2, a
    // pixel being a quarter cell.
    const auto along = [](std::uint8_t position) { return (2.0F * position - 1.5F) / 4.0F - Half; };
    // Two neighbouring positions share a cell, and cells count from 1: positions 100 and 101 both
    // give 51, and 255 gives 128.
    const auto cell = [](std::uint8_t position) { return std::clamp(position / 2 + 1, 1, Side); };
    // The same limits and scale that Render gives the mesh. They are applied again here because
    // callers pass the exaggeration as it was set, and a box would otherwise float above the
    // ground or sink into it.
    const float scale =
        std::clamp(exaggeration, ShadedOptions::MinExaggeration, ShadedOptions::MaxExaggeration) * HeightUnit;
    const float ground = static_cast<float>(std::clamp(level.Map.Heights(cell(record.PosX), cell(record.PosY)),
                                                       HeightMap::MinHeight, HeightMap::MaxHeight));
    return {along(record.PosX), along(record.PosY), std::max(ground, ShadedMesh::WaterHeight) * scale};
}

// Works in the renderer's own buffers, so one renderer can't draw two pictures at the same time.
void ShadedRenderer::Render(const level::Level& level, const mapview::MapState& marks, const ShadedOptions& options,
                            ShadedPicture& picture)
{
    // Update stands first so that it runs on every frame. What follows is built in order of need:
    // point colours, then the flat colours mixed from them, then the cell layout, which copies the
    // quads' flat colours.
    if (m_mesh.Update(level.Map, options.Sun, Exaggeration(options) * HeightUnit) || m_colours.empty()) {
        const std::vector<ShadedMesh::Colour>& colours = m_mesh.Colours();
        m_colours.resize(colours.size());
        for (std::size_t i = 0; i < colours.size(); ++i) {
            m_colours[i].SetColour(colours[i][0], colours[i][1], colours[i][2]);
        }
        m_quadColours.clear();
        for (const ShadedMesh::Quad& quad : m_mesh.Quads()) {
            m_quadColours.push_back(TriangleRaster::FlatColours(m_colours[quad.a], m_colours[quad.b], m_colours[quad.c],
                                                                m_colours[quad.d]));
        }
        m_triangleColours.clear();
        for (const ShadedMesh::Triangle& triangle : m_mesh.Triangles()) {
            m_triangleColours.push_back(
                TriangleRaster::FlatColour(m_colours[triangle.a], m_colours[triangle.b], m_colours[triangle.c]));
        }
        LayOutCells();
        m_corners.SetPoints(m_mesh.Positions());
    }
    const ViewProjection view(options.Camera, picture.Width(), picture.Height());
    const std::size_t points = m_corners.Size();
    // Sized before the bands start, since they write their segments into it side by side and it
    // must not move under them.
    m_segments.resize(static_cast<std::size_t>(Side * ShadedMesh::BlocksPerSide));
    const auto bands = static_cast<std::size_t>(m_workers.Bands());
    m_workers.Run([&](int band) {
        // Whole rows of corners each, so that a band can box its rows' parts of the blocks.
        const auto at = static_cast<std::size_t>(band);
        // Multiplying before dividing makes neighbouring ranges meet without a gap or an overlap:
        // three bands get rows 0 to 41, 42 to 84 and 85 to 127.
        const std::size_t firstRow = Side * at / bands;
        const std::size_t endRow = Side * (at + 1) / bands;
        m_corners.Project(view, firstRow * Side, endRow * Side);
        // The mesh may have points beyond the grid corners. They belong to no row, so they are
        // shared out by count, and BoxSegments does not look at them.
        const std::size_t extra = points - ShadedMesh::CornerCount;
        m_corners.Project(view, ShadedMesh::CornerCount + extra * at / bands,
                          ShadedMesh::CornerCount + extra * (at + 1) / bands);
        // Must follow this band's own projection. It reads only the rows just projected, so it
        // need not wait for other bands.
        BoxSegments(static_cast<int>(firstRow), static_cast<int>(endRow));
    });
    // Filled here on one thread; the drawing bands then only read the list.
    m_boxes.clear();
    if (options.ShowObjects) {
        PlaceObjects(level, marks, options.Exaggeration, view);
    }
    const TriangleRaster::CellGrid grid = Grid();
    const int height = picture.Height();
    // Bounds tuned by earlier frames are kept while the band count and the height stay the same;
    // otherwise the rows are split evenly again. The size is tested first, so back() is not called
    // on the empty list of the first frame.
    if (m_bandRows.size() != bands + 1 || m_bandRows.back() != height) {
        m_bandRows.resize(bands + 1);
        for (std::size_t band = 0; band <= bands; ++band) {
            m_bandRows[band] = static_cast<int>(static_cast<std::size_t>(height) * band / bands);
        }
        m_bandTimes.assign(bands, 0.0);
    }
    m_workers.Run([&](int band) {
        const auto at = static_cast<std::size_t>(band);
        const auto start = std::chrono::steady_clock::now();
        DrawBand(picture, m_bandRows[at], m_bandRows[at + 1], view, grid);
        m_bandTimes[at] = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    });
    Rebalance();
}

// Moves the bands' bounds halfway towards where each band would have taken
// the same time this frame, taking each band's time as spread evenly over
// its rows. Where the bounds lie changes how long a frame takes, not what it shows.
void ShadedRenderer::Rebalance()
{
    const std::size_t bands = m_bandTimes.size();
    double total = 0.0;
    for (const double seconds : m_bandTimes) {
        total += seconds;
    }
    // With one band there is no inner bound to move, and without any measured time there is
    // nothing to share out.
    if (bands < 2 || !(total > 0.0)) {
        return;
    }
    // The wanted bounds go into a copy because the loop still measures against the rows the times
    // were taken with. For bounds 0, 50, 100 and times 3 and 1, the goal is 2, which lies two
    // thirds into band 0, so 33 is wanted and the bound moves to (50 + 33) / 2 = 41.
    std::vector<int> wanted(m_bandRows);
    std::size_t band = 0;
    double before = 0.0; // the time of the bands before band
    for (std::size_t bound = 1; bound < bands; ++bound) {
        const double goal = total * static_cast<double>(bound) / static_cast<double>(bands);
        // The goals rise from bound to bound, so the search goes on from where the last one
        // stopped.
        while (band + 1 < bands && before + m_bandTimes[band] < goal) {
            before += m_bandTimes[band++];
        }
        const double rows = m_bandRows[band + 1] - m_bandRows[band];
        // A band with no measured time offers nothing to divide by, so its middle is taken.
        const double share = m_bandTimes[band] > 0.0 ? (goal - before) / m_bandTimes[band] : 0.5;
        wanted[bound] = m_bandRows[band] + static_cast<int>(std::lround(rows * std::clamp(share, 0.0, 1.0)));
    }
    for (std::size_t bound = 1; bound < bands; ++bound) {
        // Held at or past the bound before it, which has already moved, so no band gets a negative
        // number of rows. The outer bounds, 0 and the height, stay as they are.
        m_bandRows[bound] = std::max((m_bandRows[bound] + wanted[bound]) / 2, m_bandRows[bound - 1]);
    }
}

void ShadedRenderer::LayOutCells()
{
    // Entries are indexed by a cell's top-left corner. Those that start no quad, such as the last
    // corner of a row, keep 0 in m_cellQuad, while a real cell gets −1, every bit set.
    m_cellFlipped.assign(ShadedMesh::CornerCount + ProjectedCorners::Padding, 0);
    m_cellQuad.assign(ShadedMesh::CornerCount + ProjectedCorners::Padding, 0);
    m_cellColour0.assign(ShadedMesh::CornerCount + ProjectedCorners::Padding, 0);
    m_cellColour1.assign(ShadedMesh::CornerCount + ProjectedCorners::Padding, 0);
    const std::vector<ShadedMesh::Quad>& quads = m_mesh.Quads();
    for (std::size_t q = 0; q < quads.size(); ++q) {
        // A quad's first corner is its cell's top-left, or its top-right when the cell is split the other way.
        const ShadedMesh::Quad& quad = quads[q];
        // Corners are numbered row by row, so the smallest index is the top-left one: the cell at
        // row 2, column 5 has corners 261, 262, 389 and 390.
        const std::uint32_t topLeft = std::min({quad.a, quad.b, quad.c, quad.d});
        m_cellFlipped[topLeft] = quad.a == topLeft ? 0 : -1;
        m_cellQuad[topLeft] = -1;
        m_cellColour0[topLeft] = m_quadColours[q].first;
        m_cellColour1[topLeft] = m_quadColours[q].second;
    }
}

TriangleRaster::CellGrid ShadedRenderer::Grid() const
{
    // These point into the renderer's arrays, so the grid must be taken anew once a rebuild may
    // have resized them. Render does so on each frame, after the rebuild.
    return {m_corners.X(),        m_corners.Y(),     m_corners.Depth(),
            m_cellFlipped.data(), m_cellQuad.data(), m_cellColour0.data(),
            m_cellColour1.data(), m_colours.data(),  Side};
}

void ShadedRenderer::BoxSegments(int firstRow, int endRow)
{
    for (int y = firstRow; y < endRow; ++y) {
        for (int column = 0; column < ShadedMesh::BlocksPerSide; ++column) {
            // A block's corners in this row, those it shares with the next block included.
            const int firstX = column * ShadedMesh::BlockCells;
            // The last column of blocks has no next block to share with and stops at corner 127.
            const int lastX = std::min(firstX + ShadedMesh::BlockCells, Side - 1);
            // Starts inside out, so the first corner sets all four sides.
            BlockBox box{INT32_MAX, INT32_MIN, INT32_MAX, INT32_MIN, true};
            for (int x = firstX; x <= lastX; ++x) {
                const auto i = static_cast<std::size_t>(y * Side + x);
                const std::int32_t pointX = m_corners.X()[i];
                const std::int32_t pointY = m_corners.Y()[i];
                box.whole = box.whole && m_corners.Ready(i);
                box.lowX = std::min(box.lowX, pointX);
                box.highX = std::max(box.highX, pointX);
                box.lowY = std::min(box.lowY, pointY);
                box.highY = std::max(box.highY, pointY);
            }
            m_segments[static_cast<std::size_t>(y * ShadedMesh::BlocksPerSide + column)] = box;
        }
    }
}

// Joins the few row segments of a block instead of going through its corners again. Those rows may
// have been boxed by different bands, so this is only valid once the first pass is complete. One
// segment that is not whole makes the block not whole.
ShadedRenderer::BlockBox ShadedRenderer::BoxOfBlock(int block) const
{
    const ShadedMesh::BlockSpan span = ShadedMesh::Block(block);
    const int column = block % ShadedMesh::BlocksPerSide;
    BlockBox box{INT32_MAX, INT32_MIN, INT32_MAX, INT32_MIN, true};
    for (int y = span.firstY; y <= span.lastY; ++y) {
        const BlockBox& segment = m_segments[static_cast<std::size_t>(y * ShadedMesh::BlocksPerSide + column)];
        box.whole = box.whole && segment.whole;
        box.lowX = std::min(box.lowX, segment.lowX);
        box.highX = std::max(box.highX, segment.highX);
        box.lowY = std::min(box.lowY, segment.lowY);
        box.highY = std::max(box.highY, segment.highY);
    }
    return box;
}

// Each band goes through all the blocks but clears and draws only rows firstRow to endRow − 1, so
// the threads share the picture without locks. Everything else it uses is only read.
void ShadedRenderer::DrawBand(ShadedPicture& picture, int firstRow, int endRow, const ViewProjection& view,
                              const TriangleRaster::CellGrid& grid)
{
    picture.Clear(ShadedBackground, firstRow, endRow);
    TriangleRaster raster(picture, firstRow, endRow);
    const std::vector<ShadedMesh::Quad>& quads = m_mesh.Quads();
    const std::vector<ShadedMesh::Triangle>& triangles = m_mesh.Triangles();
    for (int block = 0; block < ShadedMesh::BlockCount; ++block) {
        // A block whose corners are all in front of the eye draws nothing
        // outside their box.
        const BlockBox box = BoxOfBlock(block);
        // The box counts only if it is whole, as a corner behind the eye has no usable place on
        // the picture. endRow is exclusive: for rows 100 to 199, a box whose first pixel row is
        // 200 is skipped. Skipping also passes over the block's loose triangles.
        if (box.whole && (LastPixel(box.highY) < firstRow || FirstPixel(box.lowY) >= endRow ||
                          LastPixel(box.highX) < 0 || FirstPixel(box.lowX) >= picture.Width())) {
            continue;
        }
        if (box.whole) {
            // Every corner is ready: the cells go a row at a time.
            const ShadedMesh::BlockSpan span = ShadedMesh::Block(block);
            raster.DrawCells(grid, span.firstX, span.firstY, span.lastY);
        } else {
            // A block that reaches behind the eye is taken quad by quad, so that only the quads
            // with a corner that is not ready pay for clipping.
            for (std::uint32_t q = m_mesh.QuadStart(block); q < m_mesh.QuadStart(block + 1); ++q) {
                const ShadedMesh::Quad& quad = quads[q];
                if (m_corners.Ready(quad.a) && m_corners.Ready(quad.b) && m_corners.Ready(quad.c) &&
                    m_corners.Ready(quad.d)) {
                    raster.DrawQuad(grid.Corner(quad.a), grid.Corner(quad.b), grid.Corner(quad.c), grid.Corner(quad.d),
                                    m_quadColours[q]);
                } else {
                    // Both halves share the diagonal from a to c, the one the cell is split along.
                    DrawClipped(raster, view, {quad.a, quad.b, quad.c});
                    DrawClipped(raster, view, {quad.a, quad.c, quad.d});
                }
            }
        }
        const std::uint32_t firstTriangle = m_mesh.TriangleStart(block);
        const std::uint32_t endTriangle = m_mesh.TriangleStart(block + 1);
        const auto ready = [this](const ShadedMesh::Triangle& triangle) {
            return m_corners.Ready(triangle.a) && m_corners.Ready(triangle.b) && m_corners.Ready(triangle.c);
        };
        // A whole box vouches for the grid corners only. These triangles can also use the points
        // beyond them, so their own corners are tested before the batch, which takes them as
        // ready.
        if (box.whole && std::all_of(triangles.begin() + firstTriangle, triangles.begin() + endTriangle, ready)) {
            // Every corner ready: the triangles go a batch at a time.
            raster.DrawTriangles(grid, triangles.data() + firstTriangle, m_triangleColours.data() + firstTriangle,
                                 endTriangle - firstTriangle);
            continue;
        }
        for (std::uint32_t t = firstTriangle; t < endTriangle; ++t) {
            const ShadedMesh::Triangle& triangle = triangles[t];
            if (ready(triangle)) {
                raster.Draw(grid.Corner(triangle.a), grid.Corner(triangle.b), grid.Corner(triangle.c));
            } else {
                DrawClipped(raster, view, triangle);
            }
        }
    }
    // Drawn after the land, in the same slot order in each band, so a box that crosses a bound
    // looks the same on both sides of it.
    for (const TriangleRaster::Box& box : m_boxes) {
        raster.DrawBox(box);
    }
}

// A triangle that comes too near the eye: the part behind the near plane is cut away.
void ShadedRenderer::DrawClipped(TriangleRaster& raster, const ViewProjection& view,
                                 const ShadedMesh::Triangle& triangle)
{
    // Starts again from the mesh's world positions, because the projected corners are of no use
    // for a point that is not ready.
    const auto corner = [this, &view](std::uint32_t i) {
        return ClipCorner{view.ToView(m_mesh.Positions()[i]), m_mesh.Colours()[i]};
    };
    std::array<ClipCorner, 4> visible{};
    const int count = ClipToNearPlane({corner(triangle.a), corner(triangle.b), corner(triangle.c)}, visible);
    std::array<RasterVertex, 4> ready{};
    for (int k = 0; k < count; ++k) {
        const ClipCorner& c = visible[static_cast<std::size_t>(k)];
        const Vec3 screen = view.ToScreen(c.view);
        // All corners are prepared before anything is drawn, so a corner that Set refuses drops
        // the whole triangle instead of leaving part of it.
        if (!ready[static_cast<std::size_t>(k)].Set(screen.X, screen.Y, screen.Z, c.colour[0], c.colour[1],
                                                    c.colour[2])) {
            return;
        }
    }
    // The cut shape is convex, so a fan from corner 0 covers it: four corners give (0, 1, 2) and
    // (0, 2, 3), and none draw nothing.
    for (int k = 1; k + 1 < count; ++k) {
        raster.Draw(ready[0], ready[static_cast<std::size_t>(k)], ready[static_cast<std::size_t>(k + 1)]);
    }
}

void ShadedRenderer::PlaceObjects(const level::Level& level, const mapview::MapState& marks, float exaggeration,
                                  const ViewProjection& view)
{
    // Slots count from 1, so the last one is included.
    for (int slot = 1; slot <= level::ObjectTable::SlotCount; ++slot) {
        const level::ObjectRecord& record = level.Objects.Record(slot);
        if (!record.IsShown()) {
            continue;
        }
        const Vec3 foot = view.ToView(ObjectFoot(level, record, exaggeration));
        // An object whose foot is too near or behind the eye is left out whole; boxes are not
        // clipped as triangles are.
        if (foot.Z < ViewProjection::NearPlane) {
            continue;
        }
        const bool shaman = IsShaman(record);
        const Vec3 screen = view.ToScreen(foot);
        // screen.Z is the inverse distance. With a focal length of 800 and a distance of 40 this
        // is 20 pixels per grid unit, making a shaman 32 × 90 pixels. At a distance of 400 it is
        // 2, and another object's 1.8 × 4.4 is raised to 4 × 6.
        const float pixelsPerUnit = view.Focal() * screen.Z;
        // Never smaller than the map's 3 × 3 marker plus its rim, so far objects still show.
        const float width = std::max((shaman ? ShamanWidth : ObjectWidth) * pixelsPerUnit, shaman ? 5.0F : 4.0F);
        const float height = std::max((shaman ? ShamanHeight : ObjectHeight) * pixelsPerUnit, shaman ? 10.0F : 6.0F);
        const auto x0 = static_cast<int>(std::nearbyint(screen.X - width / 2.0F));
        const auto y1 = static_cast<int>(std::nearbyint(screen.Y));
        const mapview::Colour colour = mapview::MarkerColour(record, slot, marks);
        // The box stands a little in front of the ground it is on, so a slope
        // behind it does not cut into it.
        const float depth = 1.0F / std::max(foot.Z - ShamanWidth, ViewProjection::NearPlane);
        // The box stands up from its foot, and rows count downwards, so the height is taken from
        // y1. Width and height are rounded on their own, so a box keeps its size while it slides
        // across the picture. In its depth, the lower limit at the near plane keeps the divisor
        // above zero for an object close to the eye.
        m_boxes.push_back({x0, y1 - static_cast<int>(std::nearbyint(height)),
                           x0 + static_cast<int>(std::nearbyint(width)), y1, depth, ShadedPicture::ToPixel(colour),
                           ShadedPicture::ToPixel(mapview::EdgeColour(colour)), RimPixel});
    }
}

} // namespace tervale::preview
