#include "preview/ShadedMesh.h"

#include <algorithm>
#include <cmath>

#include "mapview/TerrainPass.h"

namespace tervale::preview {
namespace {

using level::HeightMap;

constexpr int Side = ShadedMesh::Side;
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

ShadedMesh::BlockSpan ShadedMesh::Block(int block)
{
    const int firstX = block % BlocksPerSide * BlockCells;
    const int firstY = block / BlocksPerSide * BlockCells;
    // A block of cells first..first + BlockCells − 1 has corners up to one further.
    return {firstX, std::min(firstX + BlockCells, Side - 1), firstY, std::min(firstY + BlockCells, Side - 1)};
}

bool ShadedMesh::Update(const HeightMap& map, const SunDirection& sun, float scale)
{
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
    m_corners.resize(CornerCount);
    const auto heightAt = [this](int x, int y) { return m_heights[static_cast<std::size_t>(y * Side + x)]; };
    const Vec3 towards = sun.Towards();
    const float waterLight = Ambient + Diffuse * std::max(towards.Z, 0.0F);
    const float waterLevel = WaterHeight * m_scale;
    for (int y = 0; y < Side; ++y) {
        for (int x = 0; x < Side; ++x) {
            const float h = heightAt(x, y);
            // The slope from the neighbours on both sides, one side at the map's edge.
            const int left = std::max(x - 1, 0);
            const int right = std::min(x + 1, Side - 1);
            const int up = std::max(y - 1, 0);
            const int down = std::min(y + 1, Side - 1);
            const float slopeX = (heightAt(right, y) - heightAt(left, y)) * m_scale / static_cast<float>(right - left);
            const float slopeY = (heightAt(x, down) - heightAt(x, up)) * m_scale / static_cast<float>(down - up);
            const float length = std::sqrt(slopeX * slopeX + slopeY * slopeY + 1.0F);
            const Vec3 normal{-slopeX / length, -slopeY / length, 1.0F / length};
            const float light = Ambient + Diffuse * std::max(Dot(normal, towards), 0.0F);

            const std::array<float, 3>& base = GroundColours()[std::min(static_cast<std::size_t>(h) / 3, Keys - 1)];
            Corner& corner = m_corners[static_cast<std::size_t>(y * Side + x)];
            for (std::size_t c = 0; c < 3; ++c) {
                corner.ground[c] = std::min(base[c] * light, 255.0F);
                corner.water[c] = corner.ground[c] * (1.0F - WaterOpacity) + WaterColour[c] * waterLight * WaterOpacity;
            }
            corner.z = h * m_scale;
            corner.aboveWater = corner.z - waterLevel;
        }
    }
}

void ShadedMesh::Split()
{
    m_triangles.clear();
    m_triangles.reserve(static_cast<std::size_t>(2 * (Side - 1) * (Side - 1)));
    m_blockStarts.assign(BlockCount + 1, 0);
    const auto add = [this](int a, int b, int c) {
        const auto below = [this](int i) { return m_corners[static_cast<std::size_t>(i)].aboveWater < 0.0F ? 1 : 0; };
        const int under = below(a) + below(b) + below(c);
        const Kind kind = under == 0 ? Kind::Ground : under == 3 ? Kind::Water : Kind::Crossing;
        m_triangles.push_back(
            {static_cast<std::uint16_t>(a), static_cast<std::uint16_t>(b), static_cast<std::uint16_t>(c), kind});
    };
    for (int block = 0; block < BlockCount; ++block) {
        const BlockSpan span = Block(block);
        for (int y = span.firstY; y < span.lastY; ++y) {
            for (int x = span.firstX; x < span.lastX; ++x) {
                const int i00 = y * Side + x;
                const int i10 = i00 + 1;
                const int i01 = i00 + Side;
                const int i11 = i01 + 1;
                const auto height = [this](int i) { return m_heights[static_cast<std::size_t>(i)]; };
                // Split the cell along its flatter diagonal, which follows ridges and valleys.
                if (std::fabs(height(i00) - height(i11)) <= std::fabs(height(i10) - height(i01))) {
                    add(i00, i10, i11);
                    add(i00, i11, i01);
                } else {
                    add(i00, i10, i01);
                    add(i10, i11, i01);
                }
            }
        }
        m_blockStarts[static_cast<std::size_t>(block) + 1] = static_cast<std::uint32_t>(m_triangles.size());
    }
}

} // namespace tervale::preview
