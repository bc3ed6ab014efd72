/*
 * Checks the landscape commands (smoothing, relief, spreading objects, deleting objects, clearing
 * heights) against results worked out by hand. Where a command draws random numbers, the test
 * scripts them and checks how many were used, which fixes the order in which cells and slots are
 * visited. The menu handlers run on a fresh program state with a recording host, whose redraw
 * count shows that the map was refreshed once.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <utility>

#include "RecordingHost.h"
#include "shell/ProgramState.h"
#include "terrain/LandscapeFilters.h"

namespace tervale::terrain {
namespace {

using level::HeightMap;
using Heights = std::map<std::pair<int, int>, int>;

// Every cell of the map whose height is not 0.
Heights NonZeroHeights(const HeightMap& map)
{
    // Comparing this sparse map with an expected one fails both for a missing cell and for an
    // extra one.
    Heights found;
    for (int x = 1; x <= HeightMap::Size; ++x) {
        for (int y = 1; y <= HeightMap::Size; ++y) {
            if (map.Heights(x, y) != 0) {
                found[{x, y}] = map.Heights(x, y);
            }
        }
    }
    return found;
}

TEST(WrapCoordTest, FoldsOneGridWidthEachWay)
{
    // The last two cases show that one width of 128 is added or taken off, not a full modulo: 257
    // becomes 129 and -130 becomes -2, both still outside 1..128.
    const std::pair<int, int> cases[] = {{1, 1},   {128, 128}, {0, 128},   {-2, 126},
                                         {129, 1}, {131, 3},   {257, 129}, {-130, -2}};
    for (const auto& [value, wrapped] : cases) {
        int v = value;
        WrapCoord(v);
        EXPECT_EQ(v, wrapped) << value;
        EXPECT_EQ(WrappedCoord(value), wrapped) << value;
    }
}

TEST(SmoothPassTest, OneRaisedCellSpreadsWithTheUnevenWeightsInVisitingOrder)
{
    HeightMap map;
    map.Heights(64, 64) = 190;
    SmoothPass(map);
    // The spread is lopsided: (63, 64) gets 20 while (65, 64) opposite it gets 1, and (66, 66),
    // two cells away, still gets 1. A change to the weights or to the visiting order alters this
    // list.
    const Heights expected{{{63, 63}, 10},  {{63, 64}, 20}, {{63, 65}, 1}, {{64, 63}, 11},
                           {{64, 64}, 111}, {{64, 65}, 7},  {{65, 63}, 5}, {{65, 64}, 1},
                           {{65, 65}, 11},  {{65, 66}, 1},  {{66, 64}, 1}, {{66, 66}, 1}};
    EXPECT_EQ(NonZeroHeights(map), expected);
}

TEST(SmoothPassTest, ACornerCellSpreadsAcrossTheWrap)
{
    HeightMap map;
    map.Heights(1, 1) = 190;
    SmoothPass(map);
    const Heights result = NonZeroHeights(map);
    // Only these cells are checked; others may also have risen. Column and row 128 are neighbours
    // of cell (1, 1) through the wrap.
    const Heights listed{{{1, 1}, 110}, {{128, 1}, 11}, {{128, 128}, 6}, {{1, 128}, 5}, {{2, 128}, 5}};
    for (const auto& [cell, height] : listed) {
        ASSERT_TRUE(result.contains(cell)) << cell.first << ", " << cell.second;
        EXPECT_EQ(result.at(cell), height) << cell.first << ", " << cell.second;
    }
}

TEST(SmoothPassTest, AFlatLevelStaysAsItIs)
{
    // Rounding must not lose a unit on flat land; height 1 would show it at once by sinking to 0.
    for (const std::int16_t height : {std::int16_t{0}, std::int16_t{1}, std::int16_t{700}, std::int16_t{1024}}) {
        HeightMap map;
        map.Fill(height);
        SmoothPass(map);
        for (const std::int16_t h : map.Cells()) {
            ASSERT_EQ(h, height);
        }
    }
}

// Each test gets its own state and host, so heights start at 0, slots start free and the counts
// start at nothing. H and Slot return references into the state, so tests set up the level by
// assigning through them.
class LandscapeFiltersTest : public ::testing::Test {
protected:
    std::int16_t& H(int x, int y) { return state.Level.Map.Heights(x, y); }
    level::ObjectRecord& Slot(int slot) { return state.Level.Objects.Record(slot); }
    std::uint64_t Draws() const { return state.Random.DrawCount(); }

    shell::ProgramState state;
    test::RecordingHost host;
};

TEST_F(LandscapeFiltersTest, ReliefDrawsForLandCellsOnlyXOuterAndStaysInRange)
{
    H(3, 1) = 1;
    H(2, 5) = 100;
    H(2, 7) = 500;
    H(4, 4) = 1024;
    H(5, 5) = -3; // at or below 0 counts as water
    // x outer, y inner: (2, 5), (2, 7), (3, 1), (4, 4).
    state.Random.Script({0.0F, 0.99F, 0.5F, 0.99F});
    mnuMakeMoreRelief_Click(state, host);
    // Four land cells, four draws: the cell at -3 and the cells at 0 use none. A draw for them
    // would shift the scripted values onto the wrong cells.
    EXPECT_EQ(Draws(), 4U);
    EXPECT_EQ(H(2, 5), 80);   // Int(0 × 41) − 20
    EXPECT_EQ(H(2, 7), 520);  // Int(0.99 × 41) − 20 = 20
    EXPECT_EQ(H(3, 1), 1);    // Int(0.5 × 41) − 20 = 0
    EXPECT_EQ(H(4, 4), 1024); // held at the top
    EXPECT_EQ(H(5, 5), -3);
    EXPECT_EQ(host.redrawCount, 1);

    // The same four cells are land again. The first draw gives -20, so 1 - 20 = -19 is held at 0,
    // and the draws of 0.5 leave the other three alone.
    H(2, 5) = 1;
    state.Random.Script({0.0F, 0.5F, 0.5F, 0.5F});
    MakeMoreRelief(state.Level.Map, state.Random);
    EXPECT_EQ(H(2, 5), 0); // a height of 1 can sink to water, never below
}

TEST_F(LandscapeFiltersTest, SpreadMovesNeutralObjectsOntoLandInDrawOrder)
{
    for (int x = 1; x <= 64; ++x) { // land in the left half: PosX 0..127
        for (int y = 1; y <= 128; ++y) {
            H(x, y) = 50;
        }
    }
    // Owned by player 2 and standing in water, yet it must stay put and use no draws.
    const level::ObjectRecord player{.UnitId1 = 3, .UnitId2 = 1, .Player = 2, .PosY = 200, .PosX = 200};
    Slot(1) = player;
    const level::ObjectRecord landsAtOnce{.UnitId1 = 3,
                                          .UnitId2 = 5,
                                          .Player = 255,
                                          .PosYFine = 7,
                                          .PosY = 10,
                                          .PosXFine = 8,
                                          .PosX = 10,
                                          .Field7 = 9,
                                          .Direction = 2};
    Slot(3) = landsAtOnce;
    Slot(4) = {.UnitId1 = 4, .UnitId2 = 5, .Player = 4, .PosY = 10, .PosX = 10};
    Slot(5) = {.UnitId1 = 0, .UnitId2 = 5, .Player = 255, .PosY = 10, .PosX = 250}; // not an object
    const level::ObjectRecord notAnObject = Slot(5);

    // The positions follow Int(draw × 255) + 1: 0.1 gives 26 and 0.2 gives 52. A landing on land
    // costs two draws and one in water three, as it also picks a new kind, so the total is 2 + 3 +
    // 3 + 2 = 10.
    state.Random.Script({
        0.1F, 0.5F,        // slot 3: PosX 26 (land), PosY 128
        0.9F, 0.2F, 0.8F,  // slot 4: PosX 230 (water), PosY, then a wild man (k = 8)
        0.95F, 0.2F, 0.1F, //        PosX 243 (water), PosY, then a tree of kind 1 (k = 1)
        0.2F, 0.3F,        //         PosX 52 (land), PosY 77
    });
    mnuSpread_Click(state, host);
    EXPECT_EQ(Draws(), 10U);
    EXPECT_EQ(host.redrawCount, 1);

    EXPECT_EQ(Slot(1), player);
    EXPECT_EQ(Slot(2), level::ObjectRecord{});
    EXPECT_EQ(Slot(5), notAnObject);

    const level::ObjectRecord& kept = Slot(3); // landed at once: keeps its kind and its other fields
    EXPECT_EQ(kept.PosX, 26);
    EXPECT_EQ(kept.PosY, 128);
    // Putting the old position back and comparing whole records catches a change in any other
    // field.
    level::ObjectRecord expectedKept = kept;
    expectedKept.PosX = 10;
    expectedKept.PosY = 10;
    EXPECT_EQ(expectedKept, landsAtOnce);

    const level::ObjectRecord& moved = Slot(4); // the kind of its last landing in water
    EXPECT_EQ(moved.PosX, 52);
    EXPECT_EQ(moved.PosY, 77);
    EXPECT_EQ(moved.UnitId1, 1);
    EXPECT_EQ(moved.UnitId2, 5);
    EXPECT_EQ(moved.Player, 255);
}

TEST_F(LandscapeFiltersTest, SpreadOnAnAllWaterLevelEndsAndMovesNothing)
{
    Slot(1) = {.UnitId1 = 2, .UnitId2 = 5, .Player = 255, .PosY = 40, .PosX = 30};
    const level::ObjectRecord before = Slot(1);
    mnuSpread_Click(state, host);
    // With no land to reach, the object keeps its place and also its kind, although landings in
    // water normally change it.
    EXPECT_EQ(Slot(1), before);
    EXPECT_EQ(host.redrawCount, 1);
}

TEST_F(LandscapeFiltersTest, DeleteAllKeepsField7DropsTheSelectionAndRedrawsEveryCell)
{
    for (int slot = 1; slot <= level::ObjectTable::SlotCount; ++slot) {
        level::ObjectRecord& record = Slot(slot);
        record = {.UnitId1 = 1,
                  .UnitId2 = 2,
                  .Player = 3,
                  .PosYFine = 4,
                  .PosY = 5,
                  .PosXFine = 6,
                  .PosX = 7,
                  .Field7 = static_cast<std::uint8_t>(slot % 251),
                  .Direction = 4};
        record.ExtraData.fill('x');
    }
    H(9, 9) = 300;
    state.Map.SelectedObject = 5;
    state.Map.HoverObject = 6;
    mnuDeleteAllObjects_Click(state, host);
    for (int slot = 1; slot <= level::ObjectTable::SlotCount; ++slot) {
        level::ObjectRecord expected{};
        expected.Field7 = static_cast<std::uint8_t>(slot % 251);
        ASSERT_EQ(Slot(slot), expected) << slot;
    }
    EXPECT_EQ(H(9, 9), 300);
    // Nothing is left to select or hover.
    EXPECT_EQ(state.Map.SelectedObject, 0);
    EXPECT_EQ(state.Map.HoverObject, 0);
    EXPECT_EQ(host.redrawCount, 1);
    // This host has no onRedraw callback, so nothing repaints after the command and the
    // invalidated cache can still be seen.
    EXPECT_EQ(state.Map.Cache.At(1, 1), mapview::ColourCache::Invalid);
}

TEST_F(LandscapeFiltersTest, ClearZeroesHeightsAndLeavesObjects)
{
    H(1, 1) = 5;
    H(128, 128) = 1024;
    Slot(2) = {.UnitId1 = 1, .UnitId2 = 1, .Player = 255, .PosY = 3, .PosX = 3};
    const level::ObjectTable objects = state.Level.Objects;
    EXPECT_EQ(mnuClear_Click(state, host), "Cleared the map: every height is 0");
    EXPECT_TRUE(NonZeroHeights(state.Level.Map).empty());
    EXPECT_TRUE(std::equal(objects.begin(), objects.end(), state.Level.Objects.begin()));
    // The map shows the cleared land at once: every cell is painted anew.
    EXPECT_EQ(host.redrawCount, 1);
    // This cell was 0 before and after, so its invalid entry shows that the cache is dropped for
    // more than the changed cells.
    EXPECT_EQ(state.Map.Cache.At(64, 64), mapview::ColourCache::Invalid);
}

} // namespace
} // namespace tervale::terrain
