/*
 * Checks what single dabs of the sculpting brushes do to a height map whose cells count from 1 and
 * wrap round at the edges. The brush tests build a BrushKernel from a shape and size, fill a map
 * with Flat or Patterned heights, and pass both with a Dab to ApplyDab, which changes the map in
 * place. The result is then held against a rule, against a copy from before the dab, or against
 * ClassicBrush, a separate plain implementation that must agree cell for cell. The last test
 * touches no map and only checks which tool a mouse button selects.
 */
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "level/HeightMap.h"
#include "sculpt/Sculpt.h"

namespace tervale::sculpt {
namespace {

using level::HeightMap;
constexpr int Size = HeightMap::Size;

int Wrap(int v)
{
    // Working from zero and adding 1 at the end keeps Size itself in place. Size is added before
    // the second remainder because C++ gives a negative remainder for a negative number: for v =
    // 0, -1 % Size is -1, which becomes Size - 1 and returns Size.
    return ((v - 1) % Size + Size) % Size + 1;
}

// The layered square brush as the editor has always drawn it, written out
// plainly: the reference the new brush must match at full strength.
void ClassicBrush(HeightMap& map, int size, int cx, int cy, int button)
{
    struct Layer {
        int minSize, radius, amount;
    };
    // A layer takes part once the brush size reaches its minSize, and the layers overlap, so their
    // amounts add up. At size 4 the centre moves by 2 + 4 + 8 + 12 = 26, its direct neighbours by
    // 14 and the outermost ring by 2; at size 1 only the 12 applies.
    constexpr std::array<Layer, 4> layers{{{4, 3, 2}, {3, 2, 4}, {2, 1, 8}, {1, 0, 12}}};
    if (button == 2) {
        // Flattening uses no layers: the centre's height goes to a square reaching size - 1 cells
        // each way, 7 by 7 at size 4.
        const std::int16_t centre = map.Heights(cx, cy);
        for (int dx = -(size - 1); dx <= size - 1; ++dx) {
            for (int dy = -(size - 1); dy <= size - 1; ++dy) {
                map.Heights(Wrap(cx + dx), Wrap(cy + dy)) = centre;
            }
        }
        return;
    }
    const int sign = button == 0 ? 1 : -1;
    for (const Layer& layer : layers) {
        if (size < layer.minSize) {
            continue;
        }
        for (int dx = -layer.radius; dx <= layer.radius; ++dx) {
            for (int dy = -layer.radius; dy <= layer.radius; ++dy) {
                // The reference makes each layer add to what the wider layers before it left in
                // the same cell.
                std::int16_t& h = map.Heights(Wrap(cx + dx), Wrap(cy + dy));
                h = static_cast<std::int16_t>(h + sign * layer.amount);
            }
        }
    }
}

// Heights with some relief everywhere, so that every cell differs.
HeightMap Patterned()
{
    HeightMap map;
    for (int x = 1; x <= Size; ++x) {
        for (int y = 1; y <= Size; ++y) {
            // Heights stay within 0..999, and the x * y term makes the slope vary across the map,
            // so a brush that lands on the wrong cells is unlikely to match by chance.
            map.Heights(x, y) = static_cast<std::int16_t>((x * 37 + y * 101 + x * y) % 1000);
        }
    }
    return map;
}

HeightMap Flat(int height)
{
    HeightMap map;
    map.Fill(static_cast<std::int16_t>(height));
    return map;
}

Dab DabOf(SculptTool tool, int strength = MaxStrength, int target = 0)
{
    Dab dab;
    dab.Tool = tool;
    dab.Strength = strength;
    dab.TargetHeight = target;
    return dab;
}

TEST(SculptTest, SquareBrushAtFullStrengthIsTheClassicBrush)
{
    // Apart from 64, 64 these lie on or beside an edge, so the larger sizes must wrap: around 90,
    // 127 a size 3 brush reaches y = 129, which is row 1.
    constexpr std::array<std::pair<int, int>, 7> centres{
        {{64, 64}, {1, 1}, {128, 128}, {1, 128}, {128, 1}, {2, 70}, {90, 127}}};
    // The order matters, because the index doubles as ClassicBrush's button number: 0 raises, 1
    // lowers and 2 flattens.
    constexpr std::array<SculptTool, 3> tools{SculptTool::Raise, SculptTool::Lower, SculptTool::Flatten};
    for (int size = 1; size <= 4; ++size) {
        const BrushKernel kernel(BrushShape::Square, size);
        for (const auto& [cx, cy] : centres) {
            for (std::size_t button = 0; button < tools.size(); ++button) {
                SCOPED_TRACE("size " + std::to_string(size) + " at " + std::to_string(cx) + "," + std::to_string(cy) +
                             " tool " + std::string(ToolName(tools[button])));
                HeightMap expected = Patterned();
                ClassicBrush(expected, size, cx, cy, static_cast<int>(button));
                HeightMap actual = Patterned();
                // The flatten target is read before the dab changes the map, and is the same
                // centre height that ClassicBrush spreads.
                ApplyDab(actual, kernel, DabOf(tools[button], MaxStrength, actual.Heights(cx, cy)), cx, cy);
                EXPECT_TRUE(actual == expected);
            }
        }
    }
}

TEST(SculptTest, RoundAndSoftBrushesAreSymmetricAboutTheStroke)
{
    for (const BrushShape shape : {BrushShape::Round, BrushShape::Soft}) {
        for (const int radius : {1, 2, 7, 32}) {
            const BrushKernel kernel(shape, radius);
            for (const Dab& dab :
                 {DabOf(SculptTool::Raise), DabOf(SculptTool::Lower, 37), DabOf(SculptTool::Flatten, 60, 900)}) {
                SCOPED_TRACE(std::string(ShapeName(shape)) + " radius " + std::to_string(radius) + " " +
                             std::string(ToolName(dab.Tool)));
                HeightMap map = Flat(500);
                ApplyDab(map, kernel, dab, 64, 64);
                // Even at radius 32 this visits only 32..96, so the test can index the map without
                // wrapping.
                for (int dx = -radius; dx <= radius; ++dx) {
                    for (int dy = -radius; dy <= radius; ++dy) {
                        const int here = map.Heights(64 + dx, 64 + dy);
                        ASSERT_EQ(here, map.Heights(64 - dx, 64 + dy)) << dx << "," << dy;
                        ASSERT_EQ(here, map.Heights(64 + dx, 64 - dy)) << dx << "," << dy;
                        // Swapping dx and dy adds the diagonal mirror to the two axis mirrors,
                        // which together tie all eight matching cells to one height.
                        ASSERT_EQ(here, map.Heights(64 + dy, 64 + dx)) << dx << "," << dy;
                        // Nothing at or past the radius changes.
                        if (dx * dx + dy * dy >= radius * radius) {
                            ASSERT_EQ(here, 500) << dx << "," << dy;
                        }
                    }
                }
                // A dab that did nothing would pass every symmetry check, so the centre has to
                // move.
                EXPECT_NE(map.Heights(64, 64), 500);
            }
        }
    }
}

TEST(SculptTest, SoftBrushFallsOffToNothingAtItsRadius)
{
    const BrushKernel kernel(BrushShape::Soft, 16);
    HeightMap map = Flat(200);
    ApplyDab(map, kernel, DabOf(SculptTool::Raise), 40, 40);
    EXPECT_EQ(map.Heights(40, 40), 200 + BrushKernel::PeakAmount);
    int previous = map.Heights(40, 40);
    for (int d = 1; d < 16; ++d) {
        const int here = map.Heights(40 + d, 40);
        EXPECT_LE(here, previous) << "distance " << d;
        previous = here;
    }
    // One cell inside the radius a rise of at most 1 may remain, and at the radius itself there
    // must be none.
    EXPECT_LE(map.Heights(40 + 15, 40), 201);
    EXPECT_EQ(map.Heights(40 + 16, 40), 200);
    // A round brush changes its rim as much as its centre.
    HeightMap round = Flat(200);
    ApplyDab(round, BrushKernel(BrushShape::Round, 16), DabOf(SculptTool::Raise), 40, 40);
    EXPECT_EQ(round.Heights(40 + 15, 40), 200 + BrushKernel::PeakAmount);
}

TEST(SculptTest, StrengthScalesTheChange)
{
    const struct {
        BrushShape shape;
        int radius;
    } brushes[] = {{BrushShape::Square, 4}, {BrushShape::Round, 9}, {BrushShape::Soft, 20}};
    for (const auto& brush : brushes) {
        const BrushKernel kernel(brush.shape, brush.radius);
        for (const int strength : {1, 25, 50, 99}) {
            SCOPED_TRACE(std::string(ShapeName(brush.shape)) + " at " + std::to_string(strength) + "%");
            HeightMap full = Flat(300);
            HeightMap part = Flat(300);
            ApplyDab(full, kernel, DabOf(SculptTool::Raise), 64, 64);
            ApplyDab(part, kernel, DabOf(SculptTool::Raise, strength), 64, 64);
            for (std::size_t i = 0; i < HeightMap::CellCount; ++i) {
                // The expected change is left unrounded, and the tolerance of 0.5 accepts a half
                // rounded either way. The square brush of size 4 raises its centre by 26, so at
                // 25% the exact change is 6.5 and both 6 and 7 pass.
                const double expected = (full.Cells()[i] - 300) * strength / 100.0;
                ASSERT_LE(std::abs(part.Cells()[i] - 300 - expected), 0.5) << "cell " << i;
            }
        }
    }
}

TEST(SculptTest, SmoothingChangesOnlyTheCellsUnderTheBrush)
{
    // Centred on a corner, so the brush wraps both ways.
    const BrushKernel kernel(BrushShape::Soft, 6);
    HeightMap map = Patterned();
    const HeightMap before = map;
    ApplyDab(map, kernel, DabOf(SculptTool::Smooth), 1, 1);
    int changed = 0;
    for (int x = 1; x <= Size; ++x) {
        for (int y = 1; y <= Size; ++y) {
            // The distance is the shorter way round the map: column Size is Size - 1 cells from
            // column 1 directly, but only 1 across the edge.
            const int dx = std::min(std::abs(x - 1), Size - std::abs(x - 1));
            const int dy = std::min(std::abs(y - 1), Size - std::abs(y - 1));
            if (dx * dx + dy * dy >= 36) {
                ASSERT_EQ(map.Heights(x, y), before.Heights(x, y)) << x << "," << y;
            } else {
                changed += map.Heights(x, y) != before.Heights(x, y) ? 1 : 0;
            }
        }
    }
    // 109 cells lie closer than 6 to the centre; some may keep their height through rounding, but
    // about half must change.
    EXPECT_GT(changed, 50);
    // A lone spike is worn down towards its neighbours.
    HeightMap spike = Flat(100);
    spike.Heights(50, 50) = 700;
    ApplyDab(spike, BrushKernel(BrushShape::Round, 3), DabOf(SculptTool::Smooth), 50, 50);
    // The cell's own height counts 11 parts of 19 and its surroundings 8, so the spike falls to
    // 8500 / 19 = 447 after integer division.
    EXPECT_EQ(spike.Heights(50, 50), (11 * 700 + 8 * 100) / 19);
    // The diagonal neighbour takes 2 parts of the spike and rises to 3100 / 19 = 163. Both results
    // use the heights from before the dab; smoothing in place would feed one cell's new height
    // into the other.
    EXPECT_EQ(spike.Heights(51, 51), (11 * 100 + 2 * 700 + 6 * 100) / 19);
}

TEST(SculptTest, FlattenReachesTheTargetAndStaysThere)
{
    for (const BrushShape shape : {BrushShape::Square, BrushShape::Round, BrushShape::Soft}) {
        SCOPED_TRACE(std::string(ShapeName(shape)));
        const BrushKernel kernel(shape, 5);
        HeightMap map = Patterned();
        for (int dab = 0; dab < 40; ++dab) {
            ApplyDab(map, kernel, DabOf(SculptTool::Flatten, 50, 321), 100, 20);
        }
        EXPECT_EQ(map.Heights(100, 20), 321);
        EXPECT_EQ(map.Heights(102, 21), 321);
        // Cells there stay there; the others, far out on a soft rim, only
        // come closer.
        const HeightMap settled = map;
        ApplyDab(map, kernel, DabOf(SculptTool::Flatten, 50, 321), 100, 20);
        for (std::size_t i = 0; i < HeightMap::CellCount; ++i) {
            const int before = settled.Cells()[i];
            const int after = map.Cells()[i];
            // A step may round to nothing, so an unchanged cell passes, as do the cells outside
            // the brush. Overshooting does not: going from 320 to 323 would leave the cell 2 away
            // instead of 1.
            ASSERT_TRUE(before == 321 ? after == 321
                                      : std::abs(after - 321) < std::abs(before - 321) || after == before)
                << "cell " << i;
        }
    }
}

TEST(SculptTest, NoiseDependsOnlyOnItsSeed)
{
    const BrushKernel kernel(BrushShape::Soft, 12);
    // Starts from a fresh flat map on each call, so two results can differ only through the seed.
    // The centre at 10, 120 also puts the brush across two edges.
    auto noisy = [&](std::uint32_t seed) {
        HeightMap map = Flat(400);
        Dab dab = DabOf(SculptTool::Noise);
        dab.NoiseSeed = seed;
        ApplyDab(map, kernel, dab, 10, 120);
        return map;
    };
    const HeightMap first = noisy(7);
    EXPECT_TRUE(noisy(7) == first);
    EXPECT_FALSE(noisy(8) == first);
    int raised = 0;
    int lowered = 0;
    for (const std::int16_t h : first.Cells()) {
        EXPECT_LE(std::abs(h - 400), BrushKernel::PeakAmount);
        raised += h > 400 ? 1 : 0;
        lowered += h < 400 ? 1 : 0;
    }
    // Noise has to move the ground both ways, not just lift or sink it as a whole.
    EXPECT_GT(raised, 0);
    EXPECT_GT(lowered, 0);
}

// The right button swaps raise and lower but leaves smooth as it is, since that has no opposite;
// the middle button gives flatten even when noise is chosen.
TEST(SculptTest, ButtonsTakeTheChosenToolItsOppositeOrFlatten)
{
    EXPECT_EQ(ToolForButton(SculptTool::Raise, BrushButton::Left), SculptTool::Raise);
    EXPECT_EQ(ToolForButton(SculptTool::Raise, BrushButton::Right), SculptTool::Lower);
    EXPECT_EQ(ToolForButton(SculptTool::Lower, BrushButton::Right), SculptTool::Raise);
    EXPECT_EQ(ToolForButton(SculptTool::Smooth, BrushButton::Right), SculptTool::Smooth);
    EXPECT_EQ(ToolForButton(SculptTool::Noise, BrushButton::Middle), SculptTool::Flatten);
}

} // namespace
} // namespace tervale::sculpt
