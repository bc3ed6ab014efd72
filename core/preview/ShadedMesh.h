#pragma once

#include <array>
#include <cstdint>
#include <unordered_map>
#include <vector>

#include "level/HeightMap.h"
#include "preview/OrbitCamera.h"
#include "preview/TriangleRaster.h"

namespace tervale::preview {

// The part of the shaded relief that does not depend on the camera: the
// mesh's points in the world with their lit colours, and its triangles, those
// that cross the water sheet already cut at the water line. It is worked out
// again only when the heights, the sun or the scale change, so turning the
// view costs only the projection and the drawing.
class ShadedMesh {
public:
    static constexpr int Side = level::HeightMap::Size;
    static constexpr std::size_t CornerCount = level::HeightMap::CellCount;
    // The triangles come in square blocks of this many cells a side, so that
    // a block off the picture or out of a band is passed over whole.
    static constexpr int BlockCells = 8;
    static constexpr int BlocksPerSide = (Side - 1 + BlockCells - 1) / BlockCells;
    static constexpr int BlockCount = BlocksPerSide * BlocksPerSide;
    // The water sheet lies between height 2 (water on the map) and 3 (land).
    static constexpr float WaterHeight = 2.5F;

    // The mesh's points are in the world, each in the colour of the
    // triangles it is in (components 0..255): the ground lit by the sun, or
    // that seen through the water. Points 0..CornerCount − 1 are the cell
    // centres row by row; after them come the points where the water line
    // crosses the mesh's edges, each twice: once in the ground's colour, once
    // in the water's.
    using Colour = std::array<float, 3>;

    // Corner indices, clockwise seen from above.
    using Triangle = TriangleRaster::TriangleCorners;
    // A cell wholly on one side of the water: the triangles (a, b, c) and (a, c, d).
    using Quad = TriangleRaster::QuadCorners;

    // The corners of a block's cells: columns and rows first..last (0-based, inclusive).
    struct BlockSpan {
        int firstX, lastX, firstY, lastY;
    };

    // Brings the mesh up to date; does nothing when the inputs are those of
    // the last call. The scale is grid units per height unit. True when the
    // mesh was worked out again.
    bool Update(const level::HeightMap& map, const SunDirection& sun, float scale);

    const std::vector<Vec3>& Positions() const { return m_positions; }
    const std::vector<Colour>& Colours() const { return m_colours; }
    // The cells wholly on one side of the water, and the triangles of those
    // cut at the water line, block by block, each block's cells row by row.
    const std::vector<Quad>& Quads() const { return m_quads; }
    const std::vector<Triangle>& Triangles() const { return m_triangles; }
    // Block k's quads are Quads()[QuadStart(k) .. QuadStart(k + 1)), its
    // triangles Triangles()[TriangleStart(k) .. TriangleStart(k + 1)).
    std::uint32_t QuadStart(int block) const { return m_quadStarts[static_cast<std::size_t>(block)]; }
    std::uint32_t TriangleStart(int block) const { return m_triangleStarts[static_cast<std::size_t>(block)]; }
    // Every triangle of a block lies within the box of its cells' corners.
    static BlockSpan Block(int block);

private:
    // A cell centre's heights and colours on both sides of the water.
    struct Lit {
        float aboveWater;
        std::array<float, 3> ground;
        std::array<float, 3> water;
    };

    void Light(const SunDirection& sun);
    void Split();
    void AddTriangle(std::uint32_t a, std::uint32_t b, std::uint32_t c);
    std::uint32_t WaterLine(std::uint32_t p, std::uint32_t q, bool underWater);

    bool m_valid = false;
    level::HeightMap m_map;
    SunDirection m_sun;
    float m_scale = 0.0F;
    std::vector<float> m_heights; // clamped
    std::vector<Lit> m_lit;
    std::vector<Vec3> m_positions;
    std::vector<Colour> m_colours;
    std::vector<Quad> m_quads;
    std::vector<Triangle> m_triangles;
    std::vector<std::uint32_t> m_quadStarts;
    std::vector<std::uint32_t> m_triangleStarts;
    // The water line's point on each edge cut so far (its ground form; the
    // water form follows it), by the edge's corners.
    std::unordered_map<std::uint64_t, std::uint32_t> m_cuts;
};

} // namespace tervale::preview
