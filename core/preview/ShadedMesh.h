#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "level/HeightMap.h"
#include "preview/OrbitCamera.h"

namespace tervale::preview {

// The part of the shaded relief that does not depend on the camera: the
// height of every mesh corner, its lit colours, and the mesh's triangles.
// It is worked out again only when the heights, the sun or the exaggeration
// change, so turning the view costs only the projection and the drawing.
class ShadedMesh {
public:
    static constexpr int Side = level::HeightMap::Size;
    static constexpr std::size_t CornerCount = level::HeightMap::CellCount;
    // The triangles come in square blocks of this many cells a side, so that
    // a block off the picture or out of a band is passed over whole.
    static constexpr int BlockCells = 16;
    static constexpr int BlocksPerSide = (Side - 1 + BlockCells - 1) / BlockCells;
    static constexpr int BlockCount = BlocksPerSide * BlocksPerSide;
    // The water sheet lies between height 2 (water on the map) and 3 (land).
    static constexpr float WaterHeight = 2.5F;

    // A mesh corner, at the centre of its cell.
    struct Corner {
        float z;                     // the height in grid units
        float aboveWater;            // its height over the water sheet
        std::array<float, 3> ground; // lit, components 0..255
        std::array<float, 3> water;  // the same seen through the water
    };

    // Whether a triangle lies wholly above the water sheet, wholly under it,
    // or crosses it (and must be split at the water line).
    enum class Kind : std::uint8_t { Ground, Water, Crossing };

    struct Triangle {
        std::uint16_t a, b, c; // corner indices, clockwise seen from above
        Kind kind;
    };

    // The corners of a block's cells: columns and rows first..last (0-based, inclusive).
    struct BlockSpan {
        int firstX, lastX, firstY, lastY;
    };

    // Brings the mesh up to date; does nothing when the inputs are those of
    // the last call. The scale is grid units per height unit. True when the
    // mesh was worked out again.
    bool Update(const level::HeightMap& map, const SunDirection& sun, float scale);

    const std::vector<Corner>& Corners() const { return m_corners; }
    // The triangles block by block, each block's cells row by row.
    const std::vector<Triangle>& Triangles() const { return m_triangles; }
    // Block k's triangles are Triangles()[BlockStart(k) .. BlockStart(k + 1)).
    std::uint32_t BlockStart(int block) const { return m_blockStarts[static_cast<std::size_t>(block)]; }
    static BlockSpan Block(int block);
    float Scale() const { return m_scale; }

private:
    void Light(const SunDirection& sun);
    void Split();

    bool m_valid = false;
    level::HeightMap m_map;
    SunDirection m_sun;
    float m_scale = 0.0F;
    std::vector<float> m_heights; // clamped, in height units
    std::vector<Corner> m_corners;
    std::vector<Triangle> m_triangles;
    std::vector<std::uint32_t> m_blockStarts;
};

} // namespace tervale::preview
