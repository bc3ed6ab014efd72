#pragma once

#include <cstdint>
#include <vector>

#include "level/Level.h"
#include "mapview/Colour.h"
#include "mapview/MapState.h"
#include "preview/OrbitCamera.h"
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
// options and picture size always give the same pixels.
class ShadedRenderer {
public:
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
    // A mesh corner in view space with its lit colours, for clipping.
    struct Corner {
        Vec3 view;
        float ground[3];
        float water[3];
        float aboveWater; // its height over the water sheet
    };

    void PrepareCorners(const level::Level& level, const ShadedOptions& options, const ViewProjection& view);
    void DrawTriangle(TriangleRaster& raster, const ViewProjection& view, std::size_t a, std::size_t b, std::size_t c);
    void DrawClipped(TriangleRaster& raster, const ViewProjection& view, std::size_t a, std::size_t b, std::size_t c);
    void DrawObjects(TriangleRaster& raster, const level::Level& level, const mapview::MapState& marks,
                     const ShadedOptions& options, const ViewProjection& view);

    std::vector<float> m_heights;
    std::vector<Corner> m_corners;
    std::vector<RasterVertex> m_ground; // each corner ready for the picture, lit ground
    std::vector<RasterVertex> m_water;  // the same seen through the water
    std::vector<std::uint8_t> m_ready;  // whether a corner's raster forms are valid
};

} // namespace tervale::preview
