#include "sculpt/Sculpt.h"

#include <cmath>
#include <cstdint>
#include <optional>

#include "sculpt/ValueNoise.h"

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

} // namespace

void ApplyDab(HeightMap& map, const BrushKernel& kernel, const Dab& dab, int cx, int cy)
{
    // Smoothing reads the heights as they were before the dab, so the order
    // the cells are visited in does not matter.
    std::optional<HeightMap> before;
    if (dab.Tool == SculptTool::Smooth) {
        before.emplace(map);
    }
    const int reach = kernel.Radius() - 1;
    const int strength = dab.Strength;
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
            std::int16_t* cells = row + (run.x - 1);
            const int* runWeights = weights + run.dx;
            const int* runRaise = raise + run.dx;
            for (int i = 0; i < run.length; ++i) {
                const int height = cells[i];
                const std::int64_t effect = static_cast<std::int64_t>(runWeights[i]) * strength;
                std::int64_t change = 0;
                switch (dab.Tool) {
                case SculptTool::Raise: change = RoundedDivide(runRaise[i] * strength, MaxStrength); break;
                case SculptTool::Lower: change = -RoundedDivide(runRaise[i] * strength, MaxStrength); break;
                case SculptTool::Flatten:
                    change = DivideAwayFromZero((dab.TargetHeight - height) * effect, FullEffect);
                    break;
                case SculptTool::Smooth:
                    change = RoundedDivide((SmoothedHeight(*before, run.x + i, y) - height) * effect, FullEffect);
                    break;
                case SculptTool::Noise:
                    change = std::lround(ValueNoise(dab.NoiseSeed, run.x + i, y) * BrushKernel::PeakAmount *
                                         static_cast<double>(effect) / static_cast<double>(FullEffect));
                    break;
                }
                cells[i] = static_cast<std::int16_t>(height + change);
            }
        });
    }
}

} // namespace tervale::sculpt
