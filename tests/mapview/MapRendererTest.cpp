/*
 * Checks what a map redraw paints: terrain colours, water shades and object markers. Most tests
 * draw on a surface that counts its calls and keeps its own pixels. The others run the same state
 * through the map picture as well and require equal pixels, since that picture takes a separate,
 * faster path. A cache of cell colours in the map state decides which cells are repainted, so it
 * has to agree with what its surface currently shows. Water also uses up random numbers, which
 * makes the order and number of draws part of the result.
 */
#include <gtest/gtest.h>

#include <vector>

#include "RecordingHost.h"
#include "mapview/MapEditing.h"
#include "mapview/MapImage.h"
#include "mapview/MapRenderer.h"
#include "shell/NumberText.h"
#include "shell/ProgramState.h"

namespace tervale::mapview {
namespace {

// A surface that keeps its own picture and counts what was painted, drawn
// through the general (virtual) path of the renderer.
class CountingSurface final : public DrawingSurface {
public:
    // Counts one fill per call whatever its size. Terrain is filled cell by cell, so `fills` tells
    // how many cells were repainted.
    void FillRect(int left, int top, int width, int height, Colour colour) override
    {
        ++fills;
        for (int y = top; y < top + height; ++y) {
            for (int x = left; x < left + width; ++x) {
                Put(x, y, colour);
            }
        }
    }
    // Counts the call even if the pixel lies off the picture, because clipping happens later in
    // `Put`.
    void SetPixel(int x, int y, Colour colour) override
    {
        ++pixels;
        Put(x, y, colour);
    }
    void Present() override { ++presents; }

    Colour At(int x, int y) const { return picture[static_cast<std::size_t>(y * 512 + x)]; }
    void ResetCounts() { fills = pixels = presents = 0; }

    int fills = 0;
    int pixels = 0;
    int presents = 0;
    // The start value has its top byte set, unlike the colours the tests expect, so a pixel that
    // was never painted cannot pass for a painted one.
    std::vector<Colour> picture = std::vector<Colour>(512 * 512, 0xFFFFFFFFU);

private:
    void Put(int x, int y, Colour colour)
    {
        // Markers at the border reach outside the picture. Without this check x = -1 would land at
        // the end of the row above, or before the start of the vector.
        if (x >= 0 && x < 512 && y >= 0 && y < 512) {
            picture[static_cast<std::size_t>(y * 512 + x)] = colour;
        }
    }
};

class MapRendererTest : public ::testing::Test {
protected:
    void Redraw() { RedrawMap(state.Level, state.Map, state.Random, surface, host); }
    // Overwrites the whole record, so a slot can be reused from one case to the next.
    level::ObjectRecord& Place(int slot, std::uint8_t id1, std::uint8_t id2, std::uint8_t player, std::uint8_t x,
                               std::uint8_t y)
    {
        level::ObjectRecord& record = state.Level.Objects.Record(slot);
        record = level::ObjectRecord{.UnitId1 = id1, .UnitId2 = id2, .Player = player, .PosY = y, .PosX = x};
        return record;
    }

    shell::ProgramState state;
    CountingSurface surface;
    test::RecordingHost host;
};

TEST_F(MapRendererTest, HeightColoursFollowTheTable)
{
    // From 144 to 765 green is a third of the height: 300 gives 100 and 765 gives 255, where it
    // stays for greater heights.
    const struct {
        std::int16_t height;
        Colour colour;
    } cases[] = {{3, Rgb(47, 32, 47)},  {50, Rgb(32, 32, 32)}, {96, Rgb(16, 32, 16)},  {144, Rgb(0, 48, 0)},
                 {300, Rgb(0, 100, 0)}, {765, Rgb(0, 255, 0)}, {1024, Rgb(0, 255, 0)}, {1100, Rgb(0, 255, 0)}};
    int x = 1;
    for (const auto& c : cases) {
        state.Level.Map.Heights(x++, 2) = c.height;
    }
    Redraw();
    x = 1;
    for (const auto& c : cases) {
        EXPECT_EQ(surface.At(4 * x - 4, 4), c.colour) << c.height;
        // Together with the line above this checks opposite corners of the 4 by 4 block; row 2
        // covers pixels 4 to 7.
        EXPECT_EQ(surface.At(4 * x - 1, 7), c.colour) << c.height;
        EXPECT_EQ(state.Map.Cache.At(x, 2), static_cast<std::int32_t>(c.colour));
        ++x;
    }
    EXPECT_EQ(state.Level.Map.Heights(8, 2), 1024); // clamped in the model
    EXPECT_EQ(surface.presents, 1);
    EXPECT_EQ(host.doEventsCount, 1);
}

TEST_F(MapRendererTest, WaterTakesAShadeOnlyWhenACellTurnsToWater)
{
    // Height 2 is still water and height 3 is already land, so this sits right at the boundary.
    state.Level.Map.Fill(2);
    state.Level.Map.Heights(10, 10) = 3;
    // One scripted value for each water cell: 128 * 128 - 1 = 16383.
    state.Random.Script(std::vector<float>(16383, 0.0F));
    Redraw();
    EXPECT_EQ(state.Random.DrawCount(), 16383U); // every water cell, none for the land cell
    EXPECT_EQ(surface.At(0, 0), Rgb(0, 0, 100));
    // The cache stores 0 for water instead of the shade. Water that stays water therefore counts
    // as unchanged and keeps its shade.
    EXPECT_EQ(state.Map.Cache.At(1, 1), 0);

    surface.ResetCounts();
    Redraw(); // nothing changed: nothing painted, no shade drawn
    EXPECT_EQ(surface.fills, 0);
    EXPECT_EQ(state.Random.DrawCount(), 16383U);

    state.Level.Map.Heights(10, 10) = 0;  // land turns to water
    state.Level.Map.Heights(20, 20) = -5; // water stays water
    // A draw r gives blue 100 + the whole part of 10 * r, so 0.95 becomes 109, the darkest case
    // being 100 for 0.
    state.Random.Script({0.95F});
    surface.ResetCounts();
    Redraw();
    EXPECT_EQ(surface.fills, 1);
    EXPECT_EQ(state.Random.DrawCount(), 16384U);
    EXPECT_EQ(surface.At(36, 36), Rgb(0, 0, 109));
    // The negative height is raised to 0 in the model even though its cell is not repainted.
    EXPECT_EQ(state.Level.Map.Heights(20, 20), 0);
}

TEST_F(MapRendererTest, ShadesAreDrawnWithXAsTheOuterLoop)
{
    state.Level.Map.Fill(500);
    state.Level.Map.Heights(2, 1) = 0; // memory order would reach this cell first
    state.Level.Map.Heights(1, 2) = 0;
    // Cell (1, 2) comes before (2, 1) when x is the outer loop, so it takes 0.1 and shade 101.
    // Swapped loops would exchange the two shades.
    state.Random.Script({0.1F, 0.2F});
    Redraw();
    EXPECT_EQ(surface.At(0, 4), Rgb(0, 0, 101)); // cell (1, 2) took the first draw
    EXPECT_EQ(surface.At(4, 0), Rgb(0, 0, 102));
}

TEST_F(MapRendererTest, MarkerColoursFollowOwnerSelectionAndHover)
{
    const struct {
        const char* name;
        std::uint8_t id1, id2, player;
        int selected, hover;
        // The edge is nine tenths of the centre: 255 gives 229.5, rounded to 230, and 187 gives
        // 168. In the row both hovered and selected, the hover colours win.
        Colour centre, edge, corner;
    } cases[] = {
        {"blue person", 2, 1, 0, 0, 0, Rgb(0, 0, 255), Rgb(0, 0, 230), Rgb(0, 0, 0)},
        {"blue, kind 25", 25, 1, 0, 0, 0, Rgb(187, 187, 187), Rgb(168, 168, 168), Rgb(0, 0, 0)},
        {"blue, class 3", 2, 3, 0, 0, 0, Rgb(187, 187, 187), Rgb(168, 168, 168), Rgb(0, 0, 0)},
        {"red", 2, 1, 1, 0, 0, Rgb(255, 0, 0), Rgb(230, 0, 0), Rgb(0, 0, 0)},
        {"yellow", 2, 1, 2, 0, 0, Rgb(255, 255, 0), Rgb(230, 230, 0), Rgb(0, 0, 0)},
        {"green", 2, 1, 3, 0, 0, Rgb(0, 255, 0), Rgb(0, 230, 0), Rgb(0, 0, 0)},
        {"nature", 1, 5, 255, 0, 0, Rgb(128, 128, 128), Rgb(115, 115, 115), Rgb(0, 0, 0)},
        {"unknown owner", 1, 5, 9, 0, 0, Rgb(187, 187, 187), Rgb(168, 168, 168), Rgb(0, 0, 0)},
        {"selected", 2, 1, 1, 7, 0, Rgb(255, 255, 255), Rgb(230, 230, 230), Rgb(255, 255, 255)},
        {"hovered and selected", 2, 1, 0, 7, 7, Rgb(255, 200, 200), Rgb(230, 180, 180), Rgb(255, 128, 255)},
        {"selected with others", 2, 1, 3, -1, 0, Rgb(255, 255, 255), Rgb(230, 230, 230), Rgb(255, 255, 255)},
    };
    for (const auto& c : cases) {
        Place(7, c.id1, c.id2, c.player, 20, 30);
        // -1: slot 7 is one of several selected together.
        state.Map.SelectedObject = c.selected < 0 ? 0 : c.selected;
        // The state is carried over from row to row, so the group must be emptied or slot 7 would
        // stay selected.
        state.Map.SelectedObjects = {};
        if (c.selected < 0) {
            state.Map.SelectedObjects.Add(7);
            state.Map.SelectedObjects.Add(8);
        }
        state.Map.HoverObject = c.hover;
        Redraw();
        // The map picture paints markers by a path of its own.
        MapImage image;
        // Copied after the redraw, so its cache already counts the terrain as painted and the new
        // image receives little more than markers. That is why just the nine marker pixels are
        // compared below.
        shell::ProgramState copy = state;
        RedrawMap(copy.Level, copy.Map, copy.Random, image, host);
        // A marker's centre is at 2 * position - 2, so position (20, 30) gives pixel (38, 58).
        const int x = 38;
        const int y = 58;
        EXPECT_EQ(surface.At(x, y), c.centre) << c.name;
        for (const auto& [dx, dy] : {std::pair{-1, 0}, {0, -1}, {1, 0}, {0, 1}}) {
            EXPECT_EQ(surface.At(x + dx, y + dy), c.edge) << c.name;
        }
        for (const auto& [dx, dy] : {std::pair{-1, -1}, {1, -1}, {-1, 1}, {1, 1}}) {
            EXPECT_EQ(surface.At(x + dx, y + dy), c.corner) << c.name;
        }
        for (int dy = -1; dy <= 1; ++dy) {
            for (int dx = -1; dx <= 1; ++dx) {
                EXPECT_EQ(image.Pixel(x + dx, y + dy), surface.At(x + dx, y + dy)) << c.name;
            }
        }
    }
}

TEST_F(MapRendererTest, MarkersOnlyForShownObjectsInUnitMode)
{
    state.Level.Map.Fill(300);
    // Paints the terrain first, so that the counts after the next redraw come from markers alone.
    Redraw();
    Place(1, 2, 1, 1, 0, 30);    // PosX 0: not drawn
    Place(2, 0, 1, 1, 40, 30);   // no kind: not drawn
    Place(3, 2, 1, 1, 255, 255); // centre at 508, 508
    Place(4, 2, 1, 1, 1, 1);     // centre at 0, 0: the pixels off the picture are skipped
    surface.ResetCounts();
    Redraw();
    EXPECT_EQ(surface.fills, 0);
    // Slots 3 and 4 are drawn with nine pixels each. Those of slot 4 that fall outside the picture
    // are counted too.
    EXPECT_EQ(surface.pixels, 18);
    EXPECT_EQ(surface.At(508, 508), Rgb(255, 0, 0));
    EXPECT_EQ(surface.At(0, 0), Rgb(255, 0, 0));

    state.Map.Mode = EditMode::Landscape;
    surface.ResetCounts();
    Redraw();
    EXPECT_EQ(surface.pixels, 0);
    EXPECT_EQ(surface.At(508, 508), Rgb(255, 0, 0)); // stays until its cells are repainted
    // Leaving unit mode does not erase markers by itself; the cells beneath have to be marked
    // invalid to be filled again.
    state.Map.Cache.InvalidateAll();
    Redraw();
    EXPECT_EQ(surface.fills, 16384);
    EXPECT_EQ(surface.At(508, 508), Rgb(0, 100, 0));
}

TEST_F(MapRendererTest, PictureMatchesTheGeneralSurface)
{
    for (int x = 1; x <= 128; ++x) {
        for (int y = 1; y <= 128; ++y) {
            // Heights run from -100 to 1199, which takes in negative values, water, land and
            // values above the 1024 limit.
            state.Level.Map.Heights(x, y) = static_cast<std::int16_t>((x * 37 + y * 11) % 1300 - 100);
        }
    }
    for (int slot = 1; slot <= 1000; ++slot) {
        // The remainders also produce kind 0 and position 0, which are not drawn. Positions repeat
        // after 256 slots, so slots 1 and 257 overlap with different owners and the paint order
        // shows.
        Place(slot, static_cast<std::uint8_t>(slot % 30), static_cast<std::uint8_t>(1 + slot % 6),
              static_cast<std::uint8_t>(slot % 5 == 4 ? 255 : slot % 5), static_cast<std::uint8_t>(slot * 7 % 256),
              static_cast<std::uint8_t>(slot * 13 % 256));
    }
    state.Map.SelectedObject = 10;
    state.Map.HoverObject = 20;
    // Must be copied before the first redraw. Both runs then start with the same random state and
    // an equal cache, without which the water shades would differ.
    shell::ProgramState copy = state;
    MapImage image;
    Redraw();
    RedrawMap(copy.Level, copy.Map, copy.Random, image, host);
    for (int y = 0; y < 512; ++y) {
        for (int x = 0; x < 512; ++x) {
            ASSERT_EQ(image.Pixel(x, y), surface.At(x, y)) << x << "," << y;
        }
    }
}

TEST_F(MapRendererTest, PictureFollowsEveryChangeBetweenRedraws)
{
    // The picture skips work that would change no pixel; after each kind of
    // change it must still equal what the general surface gets, and the
    // rectangle it reports as changed must hold every pixel that changed
    // (and be empty when none did).
    state.Level.Map.Fill(400);
    for (int slot = 1; slot <= 50; ++slot) {
        Place(slot, 2, 1, static_cast<std::uint8_t>(slot % 4), static_cast<std::uint8_t>(slot * 4),
              static_cast<std::uint8_t>(slot * 3));
    }
    shell::ProgramState copy = state;
    MapImage image;
    // Runs one step on both surfaces and compares them. `largestChange` limits the area of the
    // reported rectangle; the default is the whole picture and so sets no limit.
    const auto redrawBoth = [&](const char* step, int largestChange = 512 * 512) {
        const std::vector<std::uint32_t> before = image.Pixels();
        // Discards the rectangle gathered so far, so that `Changed` below covers this step alone.
        image.TakeChanged();
        // Copies just the inputs of the redraw. Each state keeps its own cache, which must match
        // its own surface, so a step that invalidates cells has to do it in both.
        copy.Level = state.Level;
        copy.Map.SelectedObject = state.Map.SelectedObject;
        copy.Map.HoverObject = state.Map.HoverObject;
        copy.Map.Mode = state.Map.Mode;
        Redraw();
        RedrawMap(copy.Level, copy.Map, copy.Random, image, host);
        for (int y = 0; y < 512; ++y) {
            for (int x = 0; x < 512; ++x) {
                ASSERT_EQ(image.Pixel(x, y), surface.At(x, y)) << step << " at " << x << "," << y;
            }
        }
        const PixelRect changed = image.Changed();
        bool anyChanged = false;
        for (int y = 0; y < 512; ++y) {
            for (int x = 0; x < 512; ++x) {
                const std::size_t i = MapImage::Offset(x, y);
                if (image.Pixels()[i] != before[i]) {
                    anyChanged = true;
                    // Right and Bottom are exclusive: they lie one past the last changed pixel.
                    ASSERT_TRUE(x >= changed.Left && x < changed.Right && y >= changed.Top && y < changed.Bottom)
                        << step << ": " << x << "," << y << " changed outside the reported rectangle";
                }
            }
        }
        EXPECT_EQ(changed.Empty(), !anyChanged) << step;
        if (!changed.Empty()) {
            // Without an upper limit, a picture that always reported everything as changed would
            // also pass.
            EXPECT_LE((changed.Right - changed.Left) * (changed.Bottom - changed.Top), largestChange) << step;
        }
    };
    redrawBoth("first");
    redrawBoth("unchanged");
    // Object 5 moves from (20, 15) to (90, 15): its old and new markers' rows.
    state.Level.Objects.Record(5).PosX = 90;
    // Uses the old position, where the terrain has to reappear. The marker centres move from pixel
    // x 38 to 178, so one rectangle around both fits into 160 by 24.
    InvalidateMarker(state.Map.Cache, 20, 15);
    InvalidateMarker(copy.Map.Cache, 20, 15);
    redrawBoth("object moved", 160 * 24);
    state.Map.SelectedObject = 7;
    // Selecting recolours the marker and nothing else, so at most its 3 by 3 pixels may be
    // reported.
    redrawBoth("selected", 3 * 3);
    state.Map.HoverObject = 7;
    redrawBoth("hovered", 3 * 3);
    state.Level.Objects.Record(9).Player = level::Player::Nature;
    redrawBoth("owner changed", 3 * 3);
    state.Level.Map.Heights(20, 20) = 0;
    // One cell turning to water is a single 4 by 4 block. Both states draw a random shade here and
    // must stay in step.
    redrawBoth("terrain under no marker changed", 4 * 4);
    // Most of a row changes up to two cells short of object 10's marker (at
    // pixel 78, 58: cell 20, 15), which stays over ground that did not change.
    for (int x = 1; x <= 18; ++x) {
        state.Level.Map.Heights(x, 15) = 700;
    }
    // Eighteen cells are 72 pixels wide and 4 high, which fits the limit without reaching the
    // marker.
    redrawBoth("a row changed beside a marker", 80 * 4);
    // Painting behind the renderer's back makes both caches wrong, so both are invalidated before
    // the next comparison.
    image.FillRect(0, 0, 512, 512, Rgb(1, 2, 3));
    surface.FillRect(0, 0, 512, 512, Rgb(1, 2, 3));
    state.Map.Cache.InvalidateAll();
    copy.Map.Cache.InvalidateAll();
    redrawBoth("painted over and invalidated");
    state.Map.Mode = EditMode::Landscape;
    redrawBoth("landscape");
    state.Map.Mode = EditMode::Unit;
    redrawBoth("unit again");
    redrawBoth("unit unchanged");
}

TEST(MarkerColourTest, EdgeIsNineTenthsRoundedHalfToEven)
{
    // Tries every channel value, including the exact halves: 5 gives 4.5 and rounds down to the
    // even 4, while 255 gives 229.5 and rounds up to 230.
    for (std::uint32_t c = 0; c < 256; ++c) {
        const auto expected = static_cast<std::uint32_t>(shell::RoundHalfEven(c * 0.9));
        EXPECT_EQ(EdgeColour(Rgb(c, c, c)), Rgb(expected, expected, expected)) << c;
    }
}

} // namespace
} // namespace tervale::mapview
