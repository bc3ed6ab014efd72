#include "preview/ProjectedCorners.h"

#include "preview/VectorLanes.h"
#include "shell/VectorClones.h"

namespace tervale::preview {
namespace {

constexpr std::size_t LaneCount = 8;
using Floats = F32x8;
using Ints = I32x8;
using Bytes = std::uint8_t __attribute__((vector_size(LaneCount)));

constexpr std::int32_t SignBit = INT32_MIN;

// RasterVertex::ToFixed of each lane: halves rounded away from zero by
// adding a half with the value's sign, then cut towards zero.
__attribute__((always_inline)) inline Ints ToFixed(Floats pixels)
{
    const Floats fixed = (pixels - 0.5F) * static_cast<float>(1 << RasterVertex::SubPixelBits);
    const Ints half = (BitCast<Ints>(fixed) & SignBit) | BitCast<std::int32_t>(0.5F);
    return __builtin_convertvector(fixed + BitCast<Floats>(half), Ints);
}

// RasterVertex::InGuard of each lane (never for NaN).
__attribute__((always_inline)) inline Ints InGuard(Floats value)
{
    const Floats size = BitCast<Floats>(BitCast<Ints>(value) & ~SignBit);
    return size < RasterVertex::GuardPixels;
}

} // namespace

void ProjectedCorners::SetPoints(const std::vector<Vec3>& positions)
{
    const std::size_t count = positions.size();
    m_worldX.assign(count + Padding, 0.0F);
    m_worldY.assign(count + Padding, 0.0F);
    m_worldZ.assign(count + Padding, 0.0F);
    for (std::size_t i = 0; i < count; ++i) {
        m_worldX[i] = positions[i].X;
        m_worldY[i] = positions[i].Y;
        m_worldZ[i] = positions[i].Z;
    }
    m_x.assign(count + Padding, 0);
    m_y.assign(count + Padding, 0);
    m_depth.assign(count + Padding, 0.0F);
    m_ready.assign(count, 0);
}

// Compiled for the wider registers of newer processors too, where the eight
// lanes fit in one register rather than two.
TERVALE_FLOAT_CLONES void ProjectedCorners::Project(const ViewProjection& view, std::size_t first, std::size_t end)
{
    std::size_t i = first;
    for (; i + LaneCount <= end; i += LaneCount) {
        Floats viewZ;
        Floats screenX;
        Floats screenY;
        Floats inverse;
        view.ProjectLanes(LoadLanes<Floats>(&m_worldX[i]), LoadLanes<Floats>(&m_worldY[i]),
                          LoadLanes<Floats>(&m_worldZ[i]), viewZ, screenX, screenY, inverse);
        const Ints ready = (viewZ >= ViewProjection::NearPlane) & InGuard(screenX) & InGuard(screenY);
        // A point that is not drawn from gets 0 in place of its position.
        StoreLanes(&m_x[i], ToFixed(BitCast<Floats>(BitCast<Ints>(screenX) & ready)));
        StoreLanes(&m_y[i], ToFixed(BitCast<Floats>(BitCast<Ints>(screenY) & ready)));
        StoreLanes(&m_depth[i], inverse);
        StoreLanes(&m_ready[i], __builtin_convertvector(ready & 1, Bytes));
    }
    for (; i < end; ++i) {
        ProjectOne(view, i);
    }
}

void ProjectedCorners::ProjectOne(const ViewProjection& view, std::size_t i)
{
    const Vec3 inView = view.ToView({m_worldX[i], m_worldY[i], m_worldZ[i]});
    const Vec3 screen = view.ToScreen(inView);
    const bool ready = inView.Z >= ViewProjection::NearPlane && RasterVertex::InGuard(screen.X, screen.Y);
    m_x[i] = RasterVertex::ToFixed(ready ? screen.X : 0.0F);
    m_y[i] = RasterVertex::ToFixed(ready ? screen.Y : 0.0F);
    m_depth[i] = screen.Z;
    m_ready[i] = ready ? 1 : 0;
}

} // namespace tervale::preview
