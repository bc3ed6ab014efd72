/*
 * Holds the footprint computed for a brush against the cells that a real stroke changes, and
 * checks which cell lies under a pixel. A stroke on a level map leaves its mark as heights that
 * differ from the starting value, and those cells form one set. The footprint's rectangles are
 * expanded into another, so their order and the way they divide the area do not affect that
 * comparison.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <utility>

#include "LevelSession.h"
#include "mapview/BrushFootprint.h"
#include "mapview/MapEditing.h"

namespace tervale::mapview {
namespace {

using CellSet = std::set<std::pair<int, int>>;

// Right and bottom ends are exclusive: X 127 with Width 2 covers cells 127 and 128. Overlaps are
// checked while inserting, since the finished set would hide a cell covered twice.
CellSet CellsOf(const std::vector<CellRect>& rects)
{
    CellSet cells;
    for (const CellRect& rect : rects) {
        for (int x = rect.X; x < rect.X + rect.Width; ++x) {
            for (int y = rect.Y; y < rect.Y + rect.Height; ++y) {
                EXPECT_TRUE(x >= 1 && x <= 128 && y >= 1 && y <= 128) << x << "," << y << " lies off the map";
                EXPECT_TRUE(cells.insert({x, y}).second) << x << "," << y << " lies in two rectangles";
            }
        }
    }
    return cells;
}

TEST(BrushFootprintTest, FootprintIsWhatAStrokeChanges)
{
    // For the square's sizes and some discs, at the corners, the edges and
    // inside: the footprint's cells are exactly the cells a raising and a
    // lowering stroke change.
    const Cell places[] = {{1, 1}, {128, 128}, {1, 128}, {128, 1}, {2, 64}, {64, 127}, {64, 64}, {3, 4}};
    const struct {
        sculpt::BrushShape shape;
        int radius;
    } brushes[] = {{sculpt::BrushShape::Square, 1}, {sculpt::BrushShape::Square, 2}, {sculpt::BrushShape::Square, 3},
                   {sculpt::BrushShape::Square, 4}, {sculpt::BrushShape::Round, 1},  {sculpt::BrushShape::Round, 5},
                   {sculpt::BrushShape::Round, 32}};
    for (const auto& brush : brushes) {
        const sculpt::BrushKernel kernel(brush.shape, brush.radius);
        for (const Cell place : places) {
            for (const int button : {LeftButton, RightButton}) {
                // A new session for each button keeps one stroke's changes out of the next
                // stroke's result.
                test::LevelSession session;
                session.state.Level.Map.Fill(500);
                session.state.Map.BrushSize = brush.radius;
                session.state.Map.Sculpt.Shape = brush.shape;
                // Cells are 4 pixels wide and count from 1, so this aims inside the wanted cell:
                // cell 1 gives pixel 2 across and 1 down, cell 128 gives 510 and 509.
                EditTerrainAt(session.state, session.host, 4 * (place.X - 1) + 2, 4 * (place.Y - 1) + 1, button);
                CellSet changed;
                for (int x = 1; x <= 128; ++x) {
                    for (int y = 1; y <= 128; ++y) {
                        if (session.state.Level.Map.Heights(x, y) != 500) {
                            changed.insert({x, y});
                        }
                    }
                }
                const std::string what = std::string(sculpt::ShapeName(brush.shape)) + " " +
                                         std::to_string(brush.radius) + " at " + std::to_string(place.X) + "," +
                                         std::to_string(place.Y) + " button " + std::to_string(button);
                EXPECT_EQ(CellsOf(BrushFootprint(place, kernel)), changed) << what;
                if (brush.shape == sculpt::BrushShape::Square) {
                    // Compares the rectangles themselves, so the radius-only form may not divide a
                    // square differently even when it covers the same cells.
                    EXPECT_EQ(BrushFootprint(place, kernel), BrushFootprint(place, brush.radius)) << what;
                }
            }
        }
    }
}

TEST(BrushFootprintTest, CellUnderAPixelFollowsTheBrushRule)
{
    struct Case {
        int px;
        int py;
        std::optional<Cell> cell;
    };
    // The map spans pixels 0 to 511, and 511 / 4 + 1 gives cell 128. Negative pixels need their
    // own cases because integer division rounds toward zero: -1 / 4 + 1 would give cell 1 instead
    // of no cell.
    const Case cases[] = {
        {0, 0, Cell{1, 1}},      {3, 3, Cell{1, 1}},      {4, 7, Cell{2, 2}},     {511, 511, Cell{128, 128}},
        {512, 10, std::nullopt}, {10, 512, std::nullopt}, {-1, 10, std::nullopt}, {10, -3, std::nullopt},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(CellAtPixel(c.px, c.py), c.cell) << c.px << "," << c.py;
    }
}

} // namespace
} // namespace tervale::mapview
