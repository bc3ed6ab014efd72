#pragma once

#include <cstddef>
#include <optional>
#include <vector>

#include "sculpt/BrushSettings.h"

namespace tervale::sculpt {

// The weights of a brush's cells around its centre, for one shape and radius.
// A brush of radius R reaches the cells (dx, dy) with |dx|, |dy| < R: the
// square all of them, the round and soft shapes those with dx² + dy² < R².
// Weights are fixed point, WeightOne for full effect, so that a stroke gives
// the same heights on every machine.
class BrushKernel {
public:
    static constexpr int WeightOne = 4096;
    // The change at the centre of a round or soft brush raising at full
    // strength: the same as the largest of the square's four sizes.
    static constexpr int PeakAmount = 26;

    BrushKernel(BrushShape shape, int radius);

    BrushShape Shape() const { return m_shape; }
    int Radius() const { return m_radius; }

    // The cells of row dy that the brush reaches are |dx| <= HalfWidth(dy);
    // -1 when it reaches none (|dy| >= radius, or a disc's row past its rim).
    int HalfWidth(int dy) const
    {
        return dy <= -m_radius || dy >= m_radius ? -1 : m_halfWidths[static_cast<std::size_t>(dy + m_radius - 1)];
    }
    // The weight of the cell (dx, dy), 0..WeightOne; 0 outside the brush.
    int Weight(int dx, int dy) const;
    // What raising at full strength adds to the cell (dx, dy). The square's
    // layers: 12 at the centre, and 8, 4 and 2 more out to Chebyshev
    // distances 1, 2 and 3 as the radius reaches 2, 3 and 4, and 1 more for
    // each further ring; the round and soft shapes PeakAmount times the weight.
    int RaiseAmount(int dx, int dy) const;
    // Row dy of the weights and raise amounts, indexed by dx + Radius() − 1.
    const int* WeightRow(int dy) const
    {
        return m_weights.data() + static_cast<std::ptrdiff_t>(Index(0, dy) - (m_radius - 1));
    }
    const int* RaiseRow(int dy) const
    {
        return m_raise.data() + static_cast<std::ptrdiff_t>(Index(0, dy) - (m_radius - 1));
    }

private:
    int Index(int dx, int dy) const { return (dy + m_radius - 1) * m_side + (dx + m_radius - 1); }

    BrushShape m_shape;
    int m_radius;
    int m_side;
    std::vector<int> m_halfWidths;
    std::vector<int> m_weights;
    std::vector<int> m_raise;
};

// The kernel of the last shape and radius asked for, built again only when
// they change: a stroke asks at every pointer move.
class KernelCache {
public:
    const BrushKernel& Get(BrushShape shape, int radius);

private:
    std::optional<BrushKernel> m_kernel;
};

} // namespace tervale::sculpt
