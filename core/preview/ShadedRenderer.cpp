#include "preview/ShadedRenderer.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "mapview/MarkerPainter.h"
#include "mapview/TerrainPass.h"

namespace tervale::preview {
namespace {

using level::HeightMap;

constexpr int Side = HeightMap::Size;
constexpr float Half = Side / 2.0F;
// The water sheet lies between height 2 (water on the map) and 3 (land).
constexpr float WaterHeight = 2.5F;
constexpr float Ambient = 0.45F;
constexpr float Diffuse = 0.75F;
constexpr std::array<float, 3> SeaFloor = {70.0F, 64.0F, 48.0F};
constexpr std::array<float, 3> WaterColour = {16.0F, 60.0F, 170.0F};
constexpr float WaterOpacity = 0.7F;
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

float GroundHeight(const HeightMap& map, int x, int y)
{
    return static_cast<float>(std::clamp(map.Heights(x, y), HeightMap::MinHeight, HeightMap::MaxHeight));
}

constexpr std::size_t Keys = 256;

// The ground colour of each height key (height \ 3, held at 255): the map's
// colour of the key, the sea floor for key 0.
const std::array<std::array<float, 3>, Keys>& GroundColours()
{
    static const std::array<std::array<float, 3>, Keys> table = [] {
        std::array<std::array<float, 3>, Keys> colours{};
        colours[0] = SeaFloor;
        for (std::size_t key = 1; key < Keys; ++key) {
            const mapview::Colour colour = mapview::ColourOfKey(static_cast<int>(key));
            colours[key] = {static_cast<float>(mapview::Red(colour)), static_cast<float>(mapview::Green(colour)),
                            static_cast<float>(mapview::Blue(colour))};
        }
        return colours;
    }();
    return table;
}

// A world coordinate of a cell centre along one axis.
float CellCentre(int cell)
{
    return static_cast<float>(cell) - 0.5F - Half;
}

// Sutherland-Hodgman: keeps the part of a convex polygon where side(corner) >= 0.
template <typename Corner, typename Side>
int ClipPolygon(const Corner* in, int count, Corner* out, Side side)
{
    int written = 0;
    for (int k = 0; k < count; ++k) {
        const Corner& p = in[k];
        const Corner& q = in[(k + 1) % count];
        const float sp = side(p);
        const float sq = side(q);
        if (sp >= 0.0F) {
            out[written++] = p;
        }
        if ((sp >= 0.0F) != (sq >= 0.0F)) {
            const float t = sp / (sp - sq);
            Corner mid;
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
    const float ground = GroundHeight(level.Map, cell(record.PosX), cell(record.PosY));
    return {along(record.PosX), along(record.PosY), std::max(ground, WaterHeight) * scale};
}

void ShadedRenderer::Render(const level::Level& level, const mapview::MapState& marks, const ShadedOptions& options,
                            ShadedPicture& picture)
{
    picture.Clear(ShadedBackground);
    const ViewProjection view(options.Camera, picture.Width(), picture.Height());
    PrepareCorners(level, options, view);

    TriangleRaster raster(picture);
    for (int y = 0; y + 1 < Side; ++y) {
        for (int x = 0; x + 1 < Side; ++x) {
            const auto i00 = static_cast<std::size_t>(y * Side + x);
            const std::size_t i10 = i00 + 1;
            const std::size_t i01 = i00 + Side;
            const std::size_t i11 = i01 + 1;
            // Split the cell along its flatter diagonal, which follows ridges and valleys.
            if (std::fabs(m_heights[i00] - m_heights[i11]) <= std::fabs(m_heights[i10] - m_heights[i01])) {
                DrawTriangle(raster, view, i00, i10, i11);
                DrawTriangle(raster, view, i00, i11, i01);
            } else {
                DrawTriangle(raster, view, i00, i10, i01);
                DrawTriangle(raster, view, i10, i11, i01);
            }
        }
    }
    if (options.ShowObjects) {
        DrawObjects(raster, level, marks, options, view);
    }
}

void ShadedRenderer::PrepareCorners(const level::Level& level, const ShadedOptions& options, const ViewProjection& view)
{
    constexpr std::size_t count = HeightMap::CellCount;
    m_heights.resize(count);
    m_corners.resize(count);
    m_ground.resize(count);
    m_water.resize(count);
    m_ready.resize(count);

    const float scale = Exaggeration(options) * HeightUnit;
    const float waterLevel = WaterHeight * scale;
    for (int y = 1; y <= Side; ++y) {
        for (int x = 1; x <= Side; ++x) {
            m_heights[HeightMap::Index(x, y)] = GroundHeight(level.Map, x, y);
        }
    }
    const auto heightAt = [this](int x, int y) { return m_heights[HeightMap::Index(x, y)]; };
    const Vec3 sun = options.Sun.Towards();
    const float waterLight = Ambient + Diffuse * std::max(sun.Z, 0.0F);

    for (int y = 1; y <= Side; ++y) {
        for (int x = 1; x <= Side; ++x) {
            const std::size_t i = HeightMap::Index(x, y);
            const float h = m_heights[i];
            // The slope from the neighbours on both sides, one side at the map's edge.
            const int left = std::max(x - 1, 1);
            const int right = std::min(x + 1, Side);
            const int up = std::max(y - 1, 1);
            const int down = std::min(y + 1, Side);
            const float slopeX = (heightAt(right, y) - heightAt(left, y)) * scale / static_cast<float>(right - left);
            const float slopeY = (heightAt(x, down) - heightAt(x, up)) * scale / static_cast<float>(down - up);
            const float length = std::sqrt(slopeX * slopeX + slopeY * slopeY + 1.0F);
            const Vec3 normal{-slopeX / length, -slopeY / length, 1.0F / length};
            const float light = Ambient + Diffuse * std::max(Dot(normal, sun), 0.0F);

            const std::array<float, 3>& base = GroundColours()[std::min(static_cast<std::size_t>(h) / 3, Keys - 1)];
            Corner& corner = m_corners[i];
            for (std::size_t c = 0; c < 3; ++c) {
                corner.ground[c] = std::min(base[c] * light, 255.0F);
                corner.water[c] = corner.ground[c] * (1.0F - WaterOpacity) + WaterColour[c] * waterLight * WaterOpacity;
            }
            const float z = h * scale;
            corner.aboveWater = z - waterLevel;
            corner.view = view.ToView({CellCentre(x), CellCentre(y), z});

            // A corner under water is drawn only in triangles wholly under
            // water, one above only in triangles wholly above: each needs one form.
            bool ready = corner.view.Z >= ViewProjection::NearPlane;
            if (ready) {
                const Vec3 screen = view.ToScreen(corner.view);
                const bool under = corner.aboveWater < 0.0F;
                const float* colour = under ? corner.water : corner.ground;
                ready =
                    (under ? m_water : m_ground)[i].Set(screen.X, screen.Y, screen.Z, colour[0], colour[1], colour[2]);
            }
            m_ready[i] = ready ? 1 : 0;
        }
    }
}

void ShadedRenderer::DrawTriangle(TriangleRaster& raster, const ViewProjection& view, std::size_t a, std::size_t b,
                                  std::size_t c)
{
    if ((m_ready[a] & m_ready[b] & m_ready[c]) != 0) {
        const int below = (m_corners[a].aboveWater < 0.0F ? 1 : 0) + (m_corners[b].aboveWater < 0.0F ? 1 : 0) +
                          (m_corners[c].aboveWater < 0.0F ? 1 : 0);
        if (below == 0) {
            raster.Draw(m_ground[a], m_ground[b], m_ground[c]);
            return;
        }
        if (below == 3) {
            raster.Draw(m_water[a], m_water[b], m_water[c]);
            return;
        }
    }
    DrawClipped(raster, view, a, b, c);
}

// A triangle that crosses the water's edge or comes too near the eye: the
// part behind the near plane is cut away and the rest split at the water line.
void ShadedRenderer::DrawClipped(TriangleRaster& raster, const ViewProjection& view, std::size_t a, std::size_t b,
                                 std::size_t c)
{
    const std::array<Corner, 3> triangle = {m_corners[a], m_corners[b], m_corners[c]};
    std::array<Corner, 8> visible{};
    const int visibleCount = ClipPolygon(triangle.data(), 3, visible.data(), [](const Corner& corner) {
        return corner.view.Z - ViewProjection::NearPlane;
    });
    if (visibleCount < 3) {
        return;
    }
    for (const bool underWater : {false, true}) {
        std::array<Corner, 8> part{};
        const int count = ClipPolygon(visible.data(), visibleCount, part.data(), [underWater](const Corner& corner) {
            return underWater ? -corner.aboveWater : corner.aboveWater;
        });
        if (count < 3) {
            continue;
        }
        std::array<RasterVertex, 8> ready{};
        bool inGuard = true;
        for (int k = 0; k < count; ++k) {
            const Corner& corner = part[static_cast<std::size_t>(k)];
            const Vec3 screen = view.ToScreen(corner.view);
            const float* colour = underWater ? corner.water : corner.ground;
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

void ShadedRenderer::DrawObjects(TriangleRaster& raster, const level::Level& level, const mapview::MapState& marks,
                                 const ShadedOptions& options, const ViewProjection& view)
{
    for (int slot = 1; slot <= level::ObjectTable::SlotCount; ++slot) {
        const level::ObjectRecord& record = level.Objects.Record(slot);
        if (!record.IsShown()) {
            continue;
        }
        const Vec3 foot = view.ToView(ObjectFoot(level, record, options.Exaggeration));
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
        raster.DrawBox({x0, y1 - static_cast<int>(std::nearbyint(height)), x0 + static_cast<int>(std::nearbyint(width)),
                        y1, depth, ShadedPicture::ToPixel(colour), ShadedPicture::ToPixel(mapview::EdgeColour(colour)),
                        RimPixel});
    }
}

} // namespace tervale::preview
