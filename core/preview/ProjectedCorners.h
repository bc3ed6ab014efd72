#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "preview/OrbitCamera.h"
#include "preview/TriangleRaster.h"

namespace tervale::preview {

// A mesh's points on the picture for one frame, kept as columns: fixed point
// x and y as RasterVertex holds them, the inverse distance, and whether the
// point may be drawn from (in front of the near plane and within the guard
// band; else its x and y are those of position 0). Columns let a row of cells
// be set up at once, and several points be projected at once.
class ProjectedCorners {
public:
    // Points past the last one that can be read (never written or drawn).
    static constexpr std::size_t Padding = 16;

    // Takes the mesh's points in the world, when they have changed.
    void SetPoints(const std::vector<Vec3>& positions);
    std::size_t Size() const { return m_ready.size(); }

    // Projects points first..end − 1. Bands may project apart ranges at once.
    void Project(const ViewProjection& view, std::size_t first, std::size_t end);

    const std::int32_t* X() const { return m_x.data(); }
    const std::int32_t* Y() const { return m_y.data(); }
    const float* Depth() const { return m_depth.data(); }
    bool Ready(std::size_t i) const { return m_ready[i] != 0; }

private:
    void ProjectOne(const ViewProjection& view, std::size_t i);

    std::vector<float> m_worldX;
    std::vector<float> m_worldY;
    std::vector<float> m_worldZ;
    std::vector<std::int32_t> m_x;
    std::vector<std::int32_t> m_y;
    std::vector<float> m_depth;
    std::vector<std::uint8_t> m_ready;
};

} // namespace tervale::preview
