/*
 * Works out a brush's tables once, so that applying it only reads them. The constructor limits the
 * radius R and fills square tables of side 2R − 1, row by row, in which cells outside a disc keep
 * 0. KernelCache holds one kernel and rebuilds it in place, so a reference from Get is good only
 * until a call with another shape or radius.
 */
#include "sculpt/BrushKernel.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>

namespace tervale::sculpt {
namespace {

// The square brush's layer amounts by ring, from the centre out; every ring
// past the table adds 1.
constexpr std::array<int, 4> SquareLayers{12, 8, 4, 2};

int SquareLayer(int ring)
{
    return ring < static_cast<int>(SquareLayers.size()) ? SquareLayers[static_cast<std::size_t>(ring)] : 1;
}

// The soft falloff (1 − t²)² of the distance t as a fraction of the radius:
// 1 at the centre, 0 with a flat tangent at the rim.
double SoftFalloff(double t)
{
    const double u = 1.0 - t * t;
    return u * u;
}

} // namespace

// The side is computed from the limited radius, so m_radius must stay declared before m_side.
BrushKernel::BrushKernel(BrushShape shape, int radius)
    : m_shape(shape), m_radius(std::clamp(radius, MinRadius, MaxRadius)), m_side(2 * m_radius - 1)
{
    const auto cells = static_cast<std::size_t>(m_side) * static_cast<std::size_t>(m_side);
    m_weights.assign(cells, 0);
    m_raise.assign(cells, 0);
    m_halfWidths.assign(static_cast<std::size_t>(m_side), -1);
    const int reach = m_radius - 1;
    const int radiusSquared = m_radius * m_radius;
    for (int dy = -reach; dy <= reach; ++dy) {
        for (int dx = -reach; dx <= reach; ++dx) {
            const int distanceSquared = dx * dx + dy * dy;
            if (m_shape != BrushShape::Square && distanceSquared >= radiusSquared) {
                continue;
            }
            int weight = WeightOne;
            if (m_shape == BrushShape::Soft) {
                const double t = std::sqrt(static_cast<double>(distanceSquared)) / m_radius;
                // A soft brush of radius 2 has t = 0.5 at (1, 0): 0.75² × 4096 = 2304. The raise
                // amount is then 26 × 2304 / 4096 = 14.6, rounded to 15.
                weight = static_cast<int>(std::lround(SoftFalloff(t) * WeightOne));
            }
            int raise = 0;
            if (m_shape == BrushShape::Square) {
                // A cell gets the layers from its own ring out to the rim. At radius 3 the centre
                // gets 12 + 8 + 4 = 24, ring 1 gets 12 and ring 2 gets 4.
                for (int ring = std::max(std::abs(dx), std::abs(dy)); ring <= reach; ++ring) {
                    raise += SquareLayer(ring);
                }
            } else {
                raise = static_cast<int>(std::lround(static_cast<double>(PeakAmount) * weight / WeightOne));
            }
            m_weights[static_cast<std::size_t>(Index(dx, dy))] = weight;
            m_raise[static_cast<std::size_t>(Index(dx, dy))] = raise;
            int& halfWidth = m_halfWidths[static_cast<std::size_t>(dy + reach)];
            halfWidth = std::max(halfWidth, std::abs(dx));
        }
    }
}

int BrushKernel::Weight(int dx, int dy) const
{
    if (std::abs(dx) >= m_radius || std::abs(dy) >= m_radius) {
        return 0;
    }
    return m_weights[static_cast<std::size_t>(Index(dx, dy))];
}

int BrushKernel::RaiseAmount(int dx, int dy) const
{
    if (std::abs(dx) >= m_radius || std::abs(dy) >= m_radius) {
        return 0;
    }
    return m_raise[static_cast<std::size_t>(Index(dx, dy))];
}

const BrushKernel& KernelCache::Get(BrushShape shape, int radius)
{
    const int clamped = std::clamp(radius, MinRadius, MaxRadius);
    // The limited radius is compared, so repeated requests for 40 match the stored 32 and rebuild
    // nothing.
    if (!m_kernel || m_kernel->Shape() != shape || m_kernel->Radius() != clamped) {
        m_kernel.emplace(shape, clamped);
    }
    return *m_kernel;
}

} // namespace tervale::sculpt
