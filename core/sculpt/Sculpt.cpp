#include "sculpt/Sculpt.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "sculpt/ValueNoise.h"
#include "shell/VectorClones.h"

namespace tervale::sculpt {
namespace {

using level::HeightMap;
constexpr int Size = HeightMap::Size;
// A weight times a strength in percent, at full effect.
constexpr std::int64_t FullEffect = static_cast<std::int64_t>(BrushKernel::WeightOne) * MaxStrength;

int Wrapped(int v)
{
    return ((v - 1) % Size + Size) % Size + 1;
}

// value / divisor rounded half away from zero; divisor > 0.
std::int64_t RoundedDivide(std::int64_t value, std::int64_t divisor)
{
    const std::int64_t half = divisor / 2;
    return value >= 0 ? (value + half) / divisor : -((-value + half) / divisor);
}

// value / divisor rounded away from zero; divisor > 0. Flattening moves every
// cell it touches by at least 1 until it is there, so it reaches its target
// everywhere under the brush, never past it.
std::int64_t DivideAwayFromZero(std::int64_t value, std::int64_t divisor)
{
    return value >= 0 ? (value + divisor - 1) / divisor : -((-value + divisor - 1) / divisor);
}

// The smoothing filter's weighted mean at (x, y), from the heights in before:
// (11·h(x, y) + 2·h(x−1, y−1) + 2·h(x+1, y) + h(x, y−1) + h(x−1, y+1)
//  + h(x, y+1) + h(x+1, y+1)) \ 19, neighbours wrapped.
int SmoothedHeight(const HeightMap& before, int x, int y)
{
    const int left = Wrapped(x - 1);
    const int right = Wrapped(x + 1);
    const int up = Wrapped(y - 1);
    const int down = Wrapped(y + 1);
    const int sum = 11 * before.Heights(x, y) + 2 * before.Heights(left, up) + 2 * before.Heights(right, y) +
                    before.Heights(x, up) + before.Heights(left, down) + before.Heights(x, down) +
                    before.Heights(right, down);
    return sum / 19;
}

// The cells of one row of the brush as up to two runs that lie on the map:
// cells x .. x + length − 1, whose offsets from the centre start at dx.
struct Run {
    int x;
    int dx;
    int length;
};

template <typename Visit>
void ForEachRun(int cx, int halfWidth, Visit visit)
{
    const int first = cx - halfWidth;
    const int length = 2 * halfWidth + 1;
    if (first < 1) {
        visit(Run{first + Size, -halfWidth, 1 - first});
        visit(Run{1, -halfWidth + (1 - first), length - (1 - first)});
    } else if (first + length - 1 > Size) {
        const int onMap = Size - first + 1;
        visit(Run{first, -halfWidth, onMap});
        visit(Run{1, -halfWidth + onMap, length - onMap});
    } else {
        visit(Run{first, -halfWidth, length});
    }
}

std::int16_t* RowOf(HeightMap& map, int y)
{
    return map.Cells().data() + HeightMap::Index(1, y);
}

inline int InRange(std::int16_t height)
{
    return std::clamp(height, HeightMap::MinHeight, HeightMap::MaxHeight);
}

// Raising and lowering: adds sign × the raise amounts scaled by the strength.
// Amounts are never negative, so rounding half up is rounding half away from
// zero.
TERVALE_VECTOR_CLONES void AddRun(std::int16_t* cells, const int* raise, int length, int strength, int sign)
{
    if (strength == MaxStrength) {
        for (int i = 0; i < length; ++i) {
            cells[i] = static_cast<std::int16_t>(InRange(cells[i]) + sign * raise[i]);
        }
        return;
    }
    for (int i = 0; i < length; ++i) {
        const int amount = (raise[i] * strength + MaxStrength / 2) / MaxStrength;
        cells[i] = static_cast<std::int16_t>(InRange(cells[i]) + sign * amount);
    }
}

// What the tool does to one run of cells: heights, and the kernel's weights
// and raise amounts beside them; x and y are the first cell's.
template <SculptTool Tool>
void ChangeRun(std::int16_t* cells, const int* weights, const int* raise, int length, const Dab& dab,
               const HeightMap* before, int x, int y)
{
    const int strength = dab.Strength;
    if constexpr (Tool == SculptTool::Raise || Tool == SculptTool::Lower) {
        AddRun(cells, raise, length, strength, Tool == SculptTool::Raise ? 1 : -1);
    } else {
        for (int i = 0; i < length; ++i) {
            const int height = InRange(cells[i]);
            const std::int64_t effect = static_cast<std::int64_t>(weights[i]) * strength;
            std::int64_t change = 0;
            if constexpr (Tool == SculptTool::Flatten) {
                change = DivideAwayFromZero((dab.TargetHeight - height) * effect, FullEffect);
            } else if constexpr (Tool == SculptTool::Smooth) {
                change = RoundedDivide((SmoothedHeight(*before, x + i, y) - height) * effect, FullEffect);
            } else {
                change = std::lround(ValueNoise(dab.NoiseSeed, x + i, y) * BrushKernel::PeakAmount *
                                     static_cast<double>(effect) / static_cast<double>(FullEffect));
            }
            cells[i] = static_cast<std::int16_t>(height + change);
        }
    }
}

template <SculptTool Tool>
void ApplyDabOf(HeightMap& map, const BrushKernel& kernel, const Dab& dab, int cx, int cy, const HeightMap* before)
{
    const int reach = kernel.Radius() - 1;
    for (int dy = -reach; dy <= reach; ++dy) {
        const int halfWidth = kernel.HalfWidth(dy);
        if (halfWidth < 0) {
            continue;
        }
        const int y = Wrapped(cy + dy);
        std::int16_t* row = RowOf(map, y);
        const int* weights = kernel.WeightRow(dy) + reach;
        const int* raise = kernel.RaiseRow(dy) + reach;
        ForEachRun(cx, halfWidth, [&](Run run) {
            ChangeRun<Tool>(row + (run.x - 1), weights + run.dx, raise + run.dx, run.length, dab, before, run.x, y);
        });
    }
}

} // namespace

void ApplyDab(HeightMap& map, const BrushKernel& kernel, const Dab& dab, int cx, int cy)
{
    switch (dab.Tool) {
    case SculptTool::Raise: ApplyDabOf<SculptTool::Raise>(map, kernel, dab, cx, cy, nullptr); break;
    case SculptTool::Lower: ApplyDabOf<SculptTool::Lower>(map, kernel, dab, cx, cy, nullptr); break;
    case SculptTool::Flatten: ApplyDabOf<SculptTool::Flatten>(map, kernel, dab, cx, cy, nullptr); break;
    case SculptTool::Smooth: {
        // Smoothing reads the heights as they were before the dab, so the
        // order the cells are visited in does not matter.
        HeightMap before = map;
        before.ClampHeights();
        ApplyDabOf<SculptTool::Smooth>(map, kernel, dab, cx, cy, &before);
        break;
    }
    case SculptTool::Noise: ApplyDabOf<SculptTool::Noise>(map, kernel, dab, cx, cy, nullptr); break;
    }
}

} // namespace tervale::sculpt
