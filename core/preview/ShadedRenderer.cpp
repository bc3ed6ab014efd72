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
    return (fixed + (1 << RasterVertex::SubPixelBits) - 1) >> RasterVertex::SubPixelBits;
}

int LastPixel(std::int32_t fixed)
{
    return fixed >> RasterVertex::SubPixelBits;
}

// A mesh corner in view space with its lit colours, for clipping.
struct ClipCorner {
    Vec3 view;
    std::array<float, 3> ground;
    std::array<float, 3> water;
    float aboveWater;
};

// Sutherland-Hodgman: keeps the part of a convex polygon where side(corner) >= 0.
template <typename Side>
int ClipPolygon(const ClipCorner* in, int count, ClipCorner* out, Side side)
{
    int written = 0;
    for (int k = 0; k < count; ++k) {
        const ClipCorner& p = in[k];
        const ClipCorner& q = in[(k + 1) % count];
        const float sp = side(p);
        const float sq = side(q);
        if (sp >= 0.0F) {
            out[written++] = p;
        }
        if ((sp >= 0.0F) != (sq >= 0.0F)) {
            const float t = sp / (sp - sq);
            ClipCorner mid;
            mid.view = {p.view.X + (q.view.X - p.view.X) * t, p.view.Y + (q.view.Y - p.view.Y) * t,
                        p.view.Z + (q.view.Z - p.view.Z) * t};
            for (std::size_t c = 0; c < 3; ++c) {
                mid.ground[c] = p.ground[c] + (q.ground[c] - p.ground[c]) * t;
                mid.water[c] = p.water[c] + (q.water[c] - p.water[c]) * t;
            }
            mid.aboveWater = p.aboveWater + (q.aboveWater - p.aboveWater) * t;
            out[written++] = mid;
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
    const auto cell = [](std::uint8_t position) { return std::clamp(position / 2 + 1, 1, Side); };
    const float scale =
        std::clamp(exaggeration, ShadedOptions::MinExaggeration, ShadedOptions::MaxExaggeration) * HeightUnit;
    const float ground = static_cast<float>(std::clamp(level.Map.Heights(cell(record.PosX), cell(record.PosY)),
                                                       HeightMap::MinHeight, HeightMap::MaxHeight));
    return {along(record.PosX), along(record.PosY), std::max(ground, ShadedMesh::WaterHeight) * scale};
}

void ShadedRenderer::Render(const level::Level& level, const mapview::MapState& marks, const ShadedOptions& options,
                            ShadedPicture& picture)
{
    if (m_mesh.Update(level.Map, options.Sun, Exaggeration(options) * HeightUnit) || m_vertices.empty()) {
        // A corner under water is drawn only in triangles wholly under water,
        // one above only in triangles wholly above: each needs one colour.
        m_vertices.resize(ShadedMesh::CornerCount);
        for (std::size_t i = 0; i < ShadedMesh::CornerCount; ++i) {
            const ShadedMesh::Corner& corner = m_mesh.Corners()[i];
            const std::array<float, 3>& colour = corner.aboveWater < 0.0F ? corner.water : corner.ground;
            m_vertices[i].SetColour(colour[0], colour[1], colour[2]);
        }
    }
    const ViewProjection view(options.Camera, picture.Width(), picture.Height());
    Project(view);
    m_boxes.clear();
    if (options.ShowObjects) {
        PlaceObjects(level, marks, options.Exaggeration, view);
    }
    const int height = picture.Height();
    const auto bands = static_cast<std::size_t>(m_workers.Bands());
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
        DrawBand(picture, m_bandRows[at], m_bandRows[at + 1], view);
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
    if (bands < 2 || !(total > 0.0)) {
        return;
    }
    std::vector<int> wanted(m_bandRows);
    std::size_t band = 0;
    double before = 0.0; // the time of the bands before band
    for (std::size_t bound = 1; bound < bands; ++bound) {
        const double goal = total * static_cast<double>(bound) / static_cast<double>(bands);
        while (band + 1 < bands && before + m_bandTimes[band] < goal) {
            before += m_bandTimes[band++];
        }
        const double rows = m_bandRows[band + 1] - m_bandRows[band];
        const double share = m_bandTimes[band] > 0.0 ? (goal - before) / m_bandTimes[band] : 0.5;
        wanted[bound] = m_bandRows[band] + static_cast<int>(std::lround(rows * std::clamp(share, 0.0, 1.0)));
    }
    for (std::size_t bound = 1; bound < bands; ++bound) {
        m_bandRows[bound] = std::max((m_bandRows[bound] + wanted[bound]) / 2, m_bandRows[bound - 1]);
    }
}

void ShadedRenderer::Project(const ViewProjection& view)
{
    m_view.resize(ShadedMesh::CornerCount);
    m_ready.resize(ShadedMesh::CornerCount);
    const std::vector<ShadedMesh::Corner>& corners = m_mesh.Corners();
    for (int y = 0; y < Side; ++y) {
        for (int x = 0; x < Side; ++x) {
            const auto i = static_cast<std::size_t>(y * Side + x);
            // The corner stands at its cell's centre.
            const Vec3 inView =
                view.ToView({static_cast<float>(x) + 0.5F - Half, static_cast<float>(y) + 0.5F - Half, corners[i].z});
            m_view[i] = inView;
            bool ready = inView.Z >= ViewProjection::NearPlane;
            if (ready) {
                const Vec3 screen = view.ToScreen(inView);
                ready = m_vertices[i].SetPosition(screen.X, screen.Y, screen.Z);
            }
            m_ready[i] = ready ? 1 : 0;
        }
    }
    m_blocks.resize(ShadedMesh::BlockCount);
    for (int block = 0; block < ShadedMesh::BlockCount; ++block) {
        const ShadedMesh::BlockSpan span = ShadedMesh::Block(block);
        BlockBox box{INT32_MAX, INT32_MIN, INT32_MAX, INT32_MIN, true};
        for (int y = span.firstY; y <= span.lastY; ++y) {
            for (int x = span.firstX; x <= span.lastX; ++x) {
                const auto i = static_cast<std::size_t>(y * Side + x);
                const RasterVertex& vertex = m_vertices[i];
                box.whole = box.whole && m_ready[i] != 0;
                box.lowX = std::min(box.lowX, vertex.X);
                box.highX = std::max(box.highX, vertex.X);
                box.lowY = std::min(box.lowY, vertex.Y);
                box.highY = std::max(box.highY, vertex.Y);
            }
        }
        m_blocks[static_cast<std::size_t>(block)] = box;
    }
}

void ShadedRenderer::DrawBand(ShadedPicture& picture, int firstRow, int endRow, const ViewProjection& view)
{
    picture.Clear(ShadedBackground, firstRow, endRow);
    TriangleRaster raster(picture, firstRow, endRow);
    const std::vector<ShadedMesh::Triangle>& triangles = m_mesh.Triangles();
    for (int block = 0; block < ShadedMesh::BlockCount; ++block) {
        // A block whose corners are all in front of the eye draws nothing
        // outside their box (the water line cuts its triangles inside it).
        const BlockBox& box = m_blocks[static_cast<std::size_t>(block)];
        if (box.whole && (LastPixel(box.highY) < firstRow || FirstPixel(box.lowY) >= endRow ||
                          LastPixel(box.highX) < 0 || FirstPixel(box.lowX) >= picture.Width())) {
            continue;
        }
        for (std::uint32_t t = m_mesh.BlockStart(block); t < m_mesh.BlockStart(block + 1); ++t) {
            const ShadedMesh::Triangle& triangle = triangles[t];
            if (triangle.kind != ShadedMesh::Kind::Crossing &&
                (m_ready[triangle.a] & m_ready[triangle.b] & m_ready[triangle.c]) != 0) {
                raster.Draw(m_vertices[triangle.a], m_vertices[triangle.b], m_vertices[triangle.c]);
            } else {
                DrawClipped(raster, view, triangle);
            }
        }
    }
    for (const TriangleRaster::Box& box : m_boxes) {
        raster.DrawBox(box);
    }
}

// A triangle that crosses the water's edge or comes too near the eye: the
// part behind the near plane is cut away and the rest split at the water line.
void ShadedRenderer::DrawClipped(TriangleRaster& raster, const ViewProjection& view,
                                 const ShadedMesh::Triangle& triangle)
{
    const auto corner = [this](std::uint16_t i) {
        const ShadedMesh::Corner& mesh = m_mesh.Corners()[i];
        return ClipCorner{m_view[i], mesh.ground, mesh.water, mesh.aboveWater};
    };
    const std::array<ClipCorner, 3> corners = {corner(triangle.a), corner(triangle.b), corner(triangle.c)};
    std::array<ClipCorner, 8> visible{};
    const int visibleCount = ClipPolygon(corners.data(), 3, visible.data(),
                                         [](const ClipCorner& c) { return c.view.Z - ViewProjection::NearPlane; });
    if (visibleCount < 3) {
        return;
    }
    for (const bool underWater : {false, true}) {
        std::array<ClipCorner, 8> part{};
        const int count = ClipPolygon(visible.data(), visibleCount, part.data(), [underWater](const ClipCorner& c) {
            return underWater ? -c.aboveWater : c.aboveWater;
        });
        if (count < 3) {
            continue;
        }
        std::array<RasterVertex, 8> ready{};
        bool inGuard = true;
        for (int k = 0; k < count; ++k) {
            const ClipCorner& c = part[static_cast<std::size_t>(k)];
            const Vec3 screen = view.ToScreen(c.view);
            const std::array<float, 3>& colour = underWater ? c.water : c.ground;
            inGuard = inGuard && ready[static_cast<std::size_t>(k)].Set(screen.X, screen.Y, screen.Z, colour[0],
                                                                        colour[1], colour[2]);
        }
        if (!inGuard) {
            continue;
        }
        for (int k = 1; k + 1 < count; ++k) {
            raster.Draw(ready[0], ready[static_cast<std::size_t>(k)], ready[static_cast<std::size_t>(k + 1)]);
        }
    }
}

void ShadedRenderer::PlaceObjects(const level::Level& level, const mapview::MapState& marks, float exaggeration,
                                  const ViewProjection& view)
{
    for (int slot = 1; slot <= level::ObjectTable::SlotCount; ++slot) {
        const level::ObjectRecord& record = level.Objects.Record(slot);
        if (!record.IsShown()) {
            continue;
        }
        const Vec3 foot = view.ToView(ObjectFoot(level, record, exaggeration));
        if (foot.Z < ViewProjection::NearPlane) {
            continue;
        }
        const bool shaman = IsShaman(record);
        const Vec3 screen = view.ToScreen(foot);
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
        m_boxes.push_back({x0, y1 - static_cast<int>(std::nearbyint(height)),
                           x0 + static_cast<int>(std::nearbyint(width)), y1, depth, ShadedPicture::ToPixel(colour),
                           ShadedPicture::ToPixel(mapview::EdgeColour(colour)), RimPixel});
    }
}

} // namespace tervale::preview
