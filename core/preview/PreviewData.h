#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "level/Level.h"
#include "mapview/Colour.h"
#include "preview/PreviewMatrix.h"
#include "preview/PreviewSurface.h"

namespace tervale::preview {

// The preview's picture in pixels as the window shows it; the wire frame is
// scaled to the width (one grid unit is width / 192 pixels).
inline constexpr int PreviewPictureWidth = 617;
inline constexpr int PreviewPictureHeight = 337;

struct PreviewPoint {
    Vector4 World;
    Vector4 Transformed;
};

struct EyePoint {
    float X = -31.0F;
    float Y = -47.0F;
    float Z = 30.0F;
};

// The wire frame of a level: a grid of 127 × 127 points indexed by i and j in
// -63..63 (grid point (i, j) stands on map cell (i + 64, j + 64), so columns
// and rows 1..127 are shown), the players' shaman markers on the same grid,
// and three axes.
class PreviewData {
public:
    static constexpr int Extent = 63;
    static constexpr int Side = 2 * Extent + 1;

    PreviewData();

    PreviewPoint& Grid(int i, int j) { return m_grid[Index(i, j)]; }
    const PreviewPoint& Grid(int i, int j) const { return m_grid[Index(i, j)]; }
    // The colour of the shaman marked at (i, j), 0 when there is none.
    mapview::Colour& Marker(int i, int j) { return m_markers[Index(i, j)]; }
    mapview::Colour Marker(int i, int j) const { return m_markers[Index(i, j)]; }

    std::array<PreviewPoint, 3> Axes{};
    EyePoint Eye;
    std::int16_t PreviewScale = 0; // pixels per grid unit
    std::int32_t Width = 0;        // the picture's size in pixels
    std::int32_t Height = 0;

private:
    static std::size_t Index(int i, int j) { return static_cast<std::size_t>((i + Extent) * Side + (j + Extent)); }
    std::vector<PreviewPoint> m_grid;
    std::vector<mapview::Colour> m_markers;
};

// Fills the grid from the level's heights (z = -height / 96), marks the last
// shaman of each player found in the object table, and sets the picture size
// and scale. The level is only read.
void CreatePreviewData(PreviewData& data, const level::Level& level, int pictureWidth, int pictureHeight);

// The parallel view from the eye point: a turn about the z axis followed by a
// tilt about the x axis.
void BuildViewMatrix(Matrix4& m, const EyePoint& eye);

// Clears the surface and draws the wire frame, the shaman markers and the axes.
// Water shows as no line where a whole 3 × 3 block is at height 0; the outer
// rows and columns are always drawn. Land lines shade from (96, 64, 0) at sea
// level towards (11, 235, 0) at height 1024.
void DrawSurface(PreviewData& data, PreviewSurface& surface);

} // namespace tervale::preview
