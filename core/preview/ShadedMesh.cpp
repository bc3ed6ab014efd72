/*
 * Builds a lit triangle mesh from a height map and cuts it where it meets the water sheet. Update
 * returns early when its inputs are unchanged; otherwise it stores clamped heights, then runs
 * Light and Split in that order. Light fills one point and colour per corner and records how far
 * each lies above the water. Split reads those distances to sort cells into whole quads and cut
 * triangles, and through AddTriangle and WaterLine it appends further points behind the corners.
 */
#include "preview/ShadedMesh.h"

#include <algorithm>
#include <cmath>

#include "mapview/TerrainPass.h"

namespace tervale::preview {
namespace {

using level::HeightMap;

// Full light is Ambient + Diffuse = 1.2, above 1, which is why Light holds the ground's components
// at 255.
constexpr float Ambient = 0.45F;
constexpr float Diffuse = 0.75F;
constexpr std::array<float, 3> SeaFloor = {70.0F, 64.0F, 48.0F};
constexpr std::array<float, 3> WaterColour = {16.0F, 60.0F, 170.0F};
constexpr float WaterOpacity = 0.7F;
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

bool SameSun(const SunDirection& a, const SunDirection& b)
{
    return a.Azimuth == b.Azimuth && a.Elevation == b.Elevation;
}

} // namespace

// Blocks are numbered row by row. Neighbours share a line of corners: block 0 has columns 0 to 8
// and block 1 starts again at 8. The minimum keeps the last block of a row or column on the map
// when the cells do not divide evenly.
ShadedMesh::BlockSpan ShadedMesh::Block(int block)
{
    const int firstX = block % BlocksPerSide * BlockCells;
    const int firstY = block / BlocksPerSide * BlockCells;
    // A block of cells first..first + BlockCells − 1 has corners up to one further.
    return {firstX, std::min(firstX + BlockCells, Side - 1), firstY, std::min(firstY + BlockCells, Side - 1)};
}

bool ShadedMesh::Update(const HeightMap& map, const SunDirection& sun, float scale)
{
    // The map is compared last, so its cells are looked at only when the cheaper tests all pass.
    // The comparisons are exact: the smallest change of angle or scale rebuilds the mesh.
    if (m_valid && scale == m_scale && SameSun(sun, m_sun) && map == m_map) {
        return false;
    }
    m_valid = true;
    m_map = map;
    m_sun = sun;
    m_scale = scale;
    m_heights.resize(CornerCount);
    for (std::size_t i = 0; i < CornerCount; ++i) {
        m_heights[i] = static_cast<float>(std::clamp(map.Cells()[i], HeightMap::MinHeight, HeightMap::MaxHeight));
    }
    Light(sun);
    Split();
    return true;
}

void ShadedMesh::Light(const SunDirection& sun)
{
    m_lit.resize(CornerCount);
    // After an earlier Split this also shrinks the list, dropping the old water line points so
    // that new ones start again at CornerCount. The colours must shrink with it, as both share one
    // index.
    m_positions.resize(CornerCount);
    m_colours.resize(CornerCount);
    const auto heightAt = [this](int x, int y) { return m_heights[static_cast<std::size_t>(y * Side + x)]; };
    const Vec3 towards = sun.Towards();
    // The sheet is flat and its normal points straight up, so the dot product with the sun is just
    // Z. A sun below the horizon leaves the ambient part.
    const float waterLight = Ambient + Diffuse * std::max(towards.Z, 0.0F);
    const float waterLevel = WaterHeight * m_scale;
    constexpr float Half = Side / 2.0F;
    for (int y = 0; y < Side; ++y) {
        for (int x = 0; x < Side; ++x) {
            const float h = heightAt(x, y);
            // The slope from the neighbours on both sides, one side at the map's edge.
            const int left = std::max(x - 1, 0);
            const int right = std::min(x + 1, Side - 1);
            const int up = std::max(y - 1, 0);
            const int down = std::min(y + 1, Side - 1);
            // The divisor is 2 inside the map and 1 at its edge. Neighbours of height 4 and 10 at
            // scale 0.5 give (10 − 4) × 0.5 / 2 = 1.5.
            const float slopeX = (heightAt(right, y) - heightAt(left, y)) * m_scale / static_cast<float>(right - left);
            const float slopeY = (heightAt(x, down) - heightAt(x, up)) * m_scale / static_cast<float>(down - up);
            const float length = std::sqrt(slopeX * slopeX + slopeY * slopeY + 1.0F);
            const Vec3 normal{-slopeX / length, -slopeY / length, 1.0F / length};
            const float light = Ambient + Diffuse * std::max(Dot(normal, towards), 0.0F);

            // Heights 0 to 2 give key 0, the sea floor, and 3 gives key 1, which agrees with a
            // water level of 2.5. The cast needs a height that is not negative.
            const std::array<float, 3>& base = GroundColours()[std::min(static_cast<std::size_t>(h) / 3, Keys - 1)];
            const auto i = static_cast<std::size_t>(y * Side + x);
            Lit& lit = m_lit[i];
            for (std::size_t c = 0; c < 3; ++c) {
                lit.ground[c] = std::min(base[c] * light, 255.0F);
                lit.water[c] = lit.ground[c] * (1.0F - WaterOpacity) + WaterColour[c] * waterLight * WaterOpacity;
            }
            const float z = h * m_scale;
            // The sign decides the side of the water everywhere below, with exactly 0 counting as
            // above. At scale 1, height 2 gives −0.5 and height 3 gives 0.5.
            lit.aboveWater = z - waterLevel;
            // A corner under water is drawn only in triangles wholly under
            // water, one above only in triangles wholly above.
            m_positions[i] = {static_cast<float>(x) + 0.5F - Half, static_cast<float>(y) + 0.5F - Half, z};
            m_colours[i] = lit.aboveWater < 0.0F ? lit.water : lit.ground;
        }
    }
}

void ShadedMesh::Split()
{
    m_quads.clear();
    m_quads.reserve(static_cast<std::size_t>((Side - 1) * (Side - 1)));
    m_triangles.clear();
    // The stored indices refer to points that Light has just dropped, so an entry kept from the
    // last build would name a wrong point.
    m_cuts.clear();
    // One entry more than there are blocks: entry 0 stays 0 and each block writes its end as the
    // next one's start, so an empty block has equal start and end.
    m_quadStarts.assign(BlockCount + 1, 0);
    m_triangleStarts.assign(BlockCount + 1, 0);
    const auto under = [this](std::uint32_t i) { return m_lit[i].aboveWater < 0.0F ? 1 : 0; };
    for (int block = 0; block < BlockCount; ++block) {
        const BlockSpan span = Block(block);
        for (int y = span.firstY; y < span.lastY; ++y) {
            for (int x = span.firstX; x < span.lastX; ++x) {
                const auto i00 = static_cast<std::uint32_t>(y * Side + x);
                const std::uint32_t i10 = i00 + 1;
                const std::uint32_t i01 = i00 + Side;
                const std::uint32_t i11 = i01 + 1;
                // In a Quad, a and c are the ends of the diagonal, and both orders below turn the
                // same way round. If i00 and i11 are both 5 while i10 is 9 and i01 is 2, the split
                // runs from i00 to i11, since 0 <= 7; a tie goes that way too.
                const auto height = [this](std::uint32_t i) { return m_heights[i]; };
                // Split the cell along its flatter diagonal, which follows ridges and valleys.
                const Quad quad = std::fabs(height(i00) - height(i11)) <= std::fabs(height(i10) - height(i01))
                                      ? Quad{i00, i10, i11, i01}
                                      : Quad{i10, i11, i01, i00};
                // Even in a mixed cell one triangle may lie wholly on one side, so AddTriangle
                // tests each again.
                const int below = under(i00) + under(i10) + under(i01) + under(i11);
                if (below == 0 || below == 4) {
                    m_quads.push_back(quad);
                } else {
                    AddTriangle(quad.a, quad.b, quad.c);
                    AddTriangle(quad.a, quad.c, quad.d);
                }
            }
        }
        m_quadStarts[static_cast<std::size_t>(block) + 1] = static_cast<std::uint32_t>(m_quads.size());
        m_triangleStarts[static_cast<std::size_t>(block) + 1] = static_cast<std::uint32_t>(m_triangles.size());
    }
}

// A triangle wholly on one side of the water sheet as it is; one that crosses
// it as its part above the water line, then its part below, each a fan.
void ShadedMesh::AddTriangle(std::uint32_t a, std::uint32_t b, std::uint32_t c)
{
    const std::array<std::uint32_t, 3> corners = {a, b, c};
    const auto under = [this](std::uint32_t i) { return m_lit[i].aboveWater < 0.0F; };
    const int below = (under(a) ? 1 : 0) + (under(b) ? 1 : 0) + (under(c) ? 1 : 0);
    if (below == 0 || below == 3) {
        m_triangles.push_back({a, b, c});
        return;
    }
    // Walking the edges in order keeps the triangle's turning sense in both parts. With only a
    // under water, the part above is cut ab, b, c, cut ca, and the part below is a, cut ab, cut
    // ca. Two corners and two cuts are the most a part can hold, hence the array of 4.
    for (const bool underWater : {false, true}) {
        std::array<std::uint32_t, 4> part{};
        std::size_t count = 0;
        for (std::size_t k = 0; k < 3; ++k) {
            const std::uint32_t p = corners[k];
            const std::uint32_t q = corners[(k + 1) % 3];
            if (under(p) == underWater) {
                part[count++] = p;
            }
            if (under(p) != under(q)) {
                part[count++] = WaterLine(p, q, underWater);
            }
        }
        // Three points give one triangle, four give (0, 1, 2) and (0, 2, 3).
        for (std::size_t k = 1; k + 1 < count; ++k) {
            m_triangles.push_back({part[0], part[k], part[k + 1]});
        }
    }
}

// The point where the water line crosses the edge between two corners, in
// the colour of one side: worked out once for both triangles on the edge,
// so that they meet there exactly.
std::uint32_t ShadedMesh::WaterLine(std::uint32_t p, std::uint32_t q, bool underWater)
{
    // The two triangles on an edge may name its ends in opposite order. Sorting them gives both
    // the same key.
    const std::uint32_t low = std::min(p, q);
    const std::uint32_t high = std::max(p, q);
    // The index offered is that of the next point to be appended, so it must be read before the
    // points are added below.
    const auto [at, added] =
        m_cuts.try_emplace(std::uint64_t{low} << 32U | high, static_cast<std::uint32_t>(m_positions.size()));
    if (added) {
        const Lit& from = m_lit[low];
        const Lit& to = m_lit[high];
        // The ends lie on different sides, so the divisor cannot be 0. At scale 1, heights 2 and 5
        // give −0.5 / (−0.5 − 2.5) = 1/6, and 2 + 3 × 1/6 is the water level 2.5.
        const float t = from.aboveWater / (from.aboveWater - to.aboveWater);
        const auto mix = [t](float u, float v) { return u + (v - u) * t; };
        const Vec3& start = m_positions[low];
        const Vec3& end = m_positions[high];
        const Vec3 world{mix(start.X, end.X), mix(start.Y, end.Y), mix(start.Z, end.Z)};
        Colour ground{};
        Colour water{};
        for (std::size_t c = 0; c < 3; ++c) {
            ground[c] = mix(from.ground[c], to.ground[c]);
            water[c] = mix(from.water[c], to.water[c]);
        }
        // The ground form must come first, as the return value adds 1 for the water form. The
        // references start and end into m_positions may dangle once it grows, so the mixing is
        // finished before this.
        m_positions.push_back(world);
        m_positions.push_back(world);
        m_colours.push_back(ground);
        m_colours.push_back(water);
    }
    return at->second + (underWater ? 1 : 0);
}

} // namespace tervale::preview
