#pragma once

#include <cstdint>
#include <vector>

#include "level/Level.h"
#include "mapview/Colour.h"
#include "mapview/MapState.h"
#include "preview/BandWorkers.h"
#include "preview/OrbitCamera.h"
#include "preview/ProjectedCorners.h"
#include "preview/ShadedMesh.h"
#include "preview/ShadedPicture.h"
#include "preview/TriangleRaster.h"

namespace tervale::preview {

// What the shaded view shows and from where.
struct ShadedOptions {
    static constexpr float MinExaggeration = 0.1F;
    static constexpr float MaxExaggeration = 20.0F;

    OrbitCamera Camera;
    SunDirection Sun;
    // Heights are drawn this many times as high as they are (held in
    // MinExaggeration..MaxExaggeration).
    float Exaggeration = 1.0F;
    bool ShowObjects = true;
};

// The colour around the land.
inline constexpr mapview::Colour ShadedBackground = mapview::Rgb(40, 44, 52);

// Draws a level as a shaded relief: the 128 × 128 heights as a triangle mesh
// through the cell centres, each corner in the map's own height colour lit by
// the sun with diffuse shading; the water as a translucent blue sheet just
// above height 2 (the highest height the map draws as water), so the sea floor
// shows through; and every object as a small upright box in its map marker
// colour, a shaman's larger. The level is only read. The same level, marks,
// options and picture size always give the same pixels, whatever the number
// of bands the picture is drawn in at once.
class ShadedRenderer {
public:
    // Draws in this many horizontal bands at once, each on its own thread.
    explicit ShadedRenderer(int bands = BandWorkers::CoreCount());

    // One height unit in grid units, as in the wire frame: the highest
    // ground, 1024, stands about 10.7 cells high.
    static constexpr float HeightUnit = 1.0F / 96.0F;

    // The selection in marks paints its object white, and the hovered one pale red, as on the map.
    void Render(const level::Level& level, const mapview::MapState& marks, const ShadedOptions& options,
                ShadedPicture& picture);

    // The point of the world an object's box stands on: its position on the
    // map, on the ground of its cell or the water over it.
    static Vec3 ObjectFoot(const level::Level& level, const level::ObjectRecord& record, float exaggeration);
    // Whether an object is a player's shaman, drawn larger.
    static bool IsShaman(const level::ObjectRecord& record);

private:
    // The fixed point box of a block's corners on the picture, and whether
    // all of them are in front of the eye (else the box says nothing).
    struct BlockBox {
        std::int32_t lowX, highX, lowY, highY;
        bool whole;
    };

    // Boxes the corners of rows firstRow..endRow − 1 in each block's columns.
    void BoxSegments(int firstRow, int endRow);
    // A block's box, from its rows' segments.
    BlockBox BoxOfBlock(int block) const;
    void PlaceObjects(const level::Level& level, const mapview::MapState& marks, float exaggeration,
                      const ViewProjection& view);
    void Rebalance();
    // The mesh's cells, each once, as the raster takes a row of them at once.
    void LayOutCells();
    TriangleRaster::CellGrid Grid() const;
    void DrawBand(ShadedPicture& picture, int firstRow, int endRow, const ViewProjection& view,
                  const TriangleRaster::CellGrid& grid);
    void DrawClipped(TriangleRaster& raster, const ViewProjection& view, const ShadedMesh::Triangle& triangle);

    ShadedMesh m_mesh;
    bool m_showObjects = true;
    // Each point's colour, that of its side of the water; its position is m_corners'.
    std::vector<RasterVertex> m_colours;
    ProjectedCorners m_corners;                             // the points on the picture this frame
    std::vector<TriangleRaster::QuadColours> m_quadColours; // the mesh's quads' flat colours
    std::vector<std::uint32_t> m_triangleColours;           // the same of its triangles
    // The cells as the raster's grid takes them (see TriangleRaster::CellGrid),
    // each padded at the end for the last row's reads.
    std::vector<std::int32_t> m_cellFlipped;
    std::vector<std::int32_t> m_cellQuad;
    std::vector<std::uint32_t> m_cellColour0;
    std::vector<std::uint32_t> m_cellColour1;
    std::vector<BlockBox> m_segments;         // row y's corners in block column k: k + y × BlocksPerSide
    std::vector<TriangleRaster::Box> m_boxes; // the objects, in slot order
    std::vector<int> m_bandRows;              // band k draws rows m_bandRows[k] .. m_bandRows[k + 1] − 1
    std::vector<double> m_bandTimes;          // the seconds each band took last
    BandWorkers m_workers;
};

} // namespace tervale::preview
