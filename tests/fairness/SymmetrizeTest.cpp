/*
 * Symmetry is tested first as plain arithmetic on cells, positions and owners, then as Symmetrize
 * applies it to a whole level. A mode has a source region, and each turn above 0 carries that
 * region onto another part of the map, while turn 0 leaves it in place. Symmetrize works on the
 * level in place, so the later tests copy the level beforehand and restore it between runs. The
 * fixture supplies a generated level full of objects, and SymmetryFault judges the outcome
 * separately from the result Symmetrize reports.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <utility>

#include "LevelSession.h"
#include "SymmetryCheck.h"
#include "fairness/Symmetrize.h"
#include "terrain/RandomLevel.h"

namespace tervale::fairness {
namespace {

using level::ObjectRecord;

TEST(SymmetryTest, NamesReadBackAndOtherWordsAreNoMode)
{
    // None is a mode with a name of its own, so a word that is not recognised must give nullopt
    // and not None.
    for (const SymmetryMode mode :
         {SymmetryMode::None, SymmetryMode::MirrorX, SymmetryMode::MirrorY, SymmetryMode::Point, SymmetryMode::Quad}) {
        EXPECT_EQ(SymmetryModeFromName(SymmetryModeName(mode)), mode);
    }
    EXPECT_EQ(SymmetryModeFromName("Mirror-X"), SymmetryMode::MirrorX);
    EXPECT_EQ(SymmetryModeFromName("mirror"), std::nullopt);
    EXPECT_EQ(SymmetryModeFromName(""), std::nullopt);
}

// Every cell outside the source region is the image of exactly one source
// cell, and a position turns into a position of the turned cell.
TEST(SymmetryTest, TheTurnsCoverTheMapOnceAndMoveObjectsWithTheirCells)
{
    // Cells count from 1 to 128, so a mirrored coordinate is 129 minus the old one: column 3
    // becomes 126. A quad turn takes (x, y) to (129 - y, x), which leads (3, 10) to (119, 3), then
    // (126, 119), then (10, 126).
    const struct {
        SymmetryMode mode;
        int sourceCells;
        CellPoint cell;
        std::vector<CellPoint> images;
    } cases[] = {
        {SymmetryMode::MirrorX, 64 * 128, {3, 100}, {{126, 100}}},
        {SymmetryMode::MirrorY, 128 * 64, {3, 10}, {{3, 119}}},
        {SymmetryMode::Point, 128 * 64, {100, 10}, {{29, 119}}},
        {SymmetryMode::Quad, 64 * 64, {3, 10}, {{119, 3}, {126, 119}, {10, 126}}},
    };
    for (const auto& c : cases) {
        const Symmetry symmetry(c.mode);
        const std::string mode = SymmetryModeName(c.mode);
        // The images are indexed by turn - 1 below, so a wrong number of turns has to stop the
        // test here.
        ASSERT_EQ(symmetry.Turns(), static_cast<int>(c.images.size()) + 1) << mode;
        ASSERT_TRUE(symmetry.CellInSource(c.cell.x, c.cell.y)) << mode;
        for (int turn = 1; turn < symmetry.Turns(); ++turn) {
            EXPECT_EQ(symmetry.CellImage(c.cell, turn), c.images[static_cast<std::size_t>(turn - 1)]) << mode;
        }
        // The source cells times the turns must fill the map: 64 * 128 * 2 and 64 * 64 * 4 are
        // both 16384. A failed insert reveals two images on one cell, and the final size reveals
        // gaps.
        std::set<std::pair<int, int>> covered;
        int sourceCells = 0;
        for (int y = 1; y <= 128; ++y) {
            for (int x = 1; x <= 128; ++x) {
                if (!symmetry.CellInSource(x, y)) {
                    continue;
                }
                ++sourceCells;
                for (int turn = 0; turn < symmetry.Turns(); ++turn) {
                    const CellPoint image = symmetry.CellImage({x, y}, turn);
                    EXPECT_TRUE(covered.insert({image.x, image.y}).second) << mode << " covers a cell twice";
                    // Only turn 0 may land in the source region; any other turn doing so would
                    // overwrite cells that are to be kept.
                    EXPECT_EQ(turn == 0, symmetry.CellInSource(image.x, image.y)) << mode;
                }
            }
        }
        EXPECT_EQ(sourceCells, c.sourceCells) << mode;
        EXPECT_EQ(covered.size(), 128U * 128U) << mode;
        // Every byte value is tried on both axes. Positions 0 and 1 belong to cell 1, 254 and 255
        // to cell 128.
        for (int posY = 0; posY <= 255; ++posY) {
            for (int posX = 0; posX <= 255; ++posX) {
                const CellPoint cell{posX / 2 + 1, posY / 2 + 1};
                EXPECT_EQ(symmetry.PositionInSource(posX, posY), symmetry.CellInSource(cell.x, cell.y));
                for (int turn = 1; turn < symmetry.Turns(); ++turn) {
                    const Position image = symmetry.PositionImage({posX, posY}, turn);
                    // Only the cell is fixed, not the half of it. With MirrorX, posX 4 lies in
                    // column 3 and may land on 250 or 251, both in column 126.
                    ASSERT_EQ((CellPoint{image.x / 2 + 1, image.y / 2 + 1}), symmetry.CellImage(cell, turn))
                        << mode << " moves (" << posX << ", " << posY << ") off its cell's image";
                }
            }
        }
    }
}

TEST(SymmetryTest, OwnersFollowTheTurnAndPairsArePlacedTogether)
{
    const Symmetry mirror(SymmetryMode::MirrorY);
    const Symmetry quad(SymmetryMode::Quad);
    // A two-fold turn swaps 0 with 1 and 2 with 3. Owners outside 0 to 3, such as 255 and 7, stay
    // as they are.
    const std::pair<int, int> mirrorOwners[] = {{0, 1}, {1, 0}, {2, 3}, {3, 2}, {255, 255}, {7, 7}};
    for (const auto& [owner, image] : mirrorOwners) {
        EXPECT_EQ(mirror.OwnerImage(static_cast<std::uint8_t>(owner), 1), image) << owner;
    }
    // In quad the owner advances by one for each turn and wraps after 3, so owner 2 at turn 3
    // becomes 1.
    const int quadTurns[][4] = {{0, 1, 2, 3}, {1, 2, 3, 0}, {2, 3, 0, 1}, {3, 0, 1, 2}};
    for (int owner = 0; owner < 4; ++owner) {
        for (int turn = 0; turn < 4; ++turn) {
            EXPECT_EQ(quad.OwnerImage(static_cast<std::uint8_t>(owner), turn), quadTurns[owner][turn]);
        }
    }
    EXPECT_EQ(quad.OwnerImage(255, 3), 255);

    using Players = std::array<bool, 4>;
    // Placing works on the lowest player of each group, and the turns supply the others. With
    // MirrorY, asking for 0, 1 and 2 places 0 and 2, and all four end up on the map. Asking for
    // nobody places nobody.
    const struct {
        SymmetryMode mode;
        Players asked;
        Players placed;
        Players all;
    } cases[] = {
        {SymmetryMode::None, {false, true, false, true}, {false, true, false, true}, {false, true, false, true}},
        {SymmetryMode::MirrorX, {false, true, false, false}, {true, false, false, false}, {true, true, false, false}},
        {SymmetryMode::Point, {false, false, false, true}, {false, false, true, false}, {false, false, true, true}},
        {SymmetryMode::MirrorY, {true, true, true, false}, {true, false, true, false}, {true, true, true, true}},
        {SymmetryMode::Quad, {false, false, true, false}, {true, false, false, false}, {true, true, true, true}},
        {SymmetryMode::Quad, {false, false, false, false}, {false, false, false, false}, {false, false, false, false}},
    };
    for (const auto& c : cases) {
        const Symmetry symmetry(c.mode);
        EXPECT_EQ(symmetry.PlayersToPlace(c.asked), c.placed) << SymmetryModeName(c.mode);
        EXPECT_EQ(symmetry.PlayersPlaced(c.asked), c.all) << SymmetryModeName(c.mode);
    }
}

class SymmetrizeTest : public ::testing::Test {
protected:
    // A random level with objects all over it, and in the source region of
    // every mode an object whose every byte is set.
    void SetUp() override
    {
        terrain::RandomLevelInputs inputs;
        inputs.Islands = 6;
        inputs.Lands = 6;
        inputs.Forests = 8;
        inputs.WildMen = 8;
        ASSERT_TRUE(terrain::RandomLevel(session.state, session.host).Run(inputs, 31));
        // PosX 40 and PosY 17 lie in cell (21, 9), inside the top-left quarter that every mode
        // keeps. A field lost in copying would show up on this object.
        ObjectRecord odd{.UnitId1 = 3,
                         .UnitId2 = 2,
                         .Player = 2,
                         .PosYFine = 9,
                         .PosY = 17,
                         .PosXFine = 8,
                         .PosX = 40,
                         .Field7 = 77,
                         .Direction = 4};
        odd.ExtraData.fill(0xA5);
        Level().Objects.Record(Level().Objects.FirstFreeSlot()) = odd;
        // A low first free slot would mean a nearly empty level, on which the object counts below
        // would prove little. A failure here also keeps the test body from running.
        ASSERT_GT(Level().Objects.FirstFreeSlot(), 60);
    }
    // Returns a reference, so assigning to Level() replaces the session's own level.
    level::Level& Level() { return session.state.Level; }

    test::LevelSession session;
};

TEST_F(SymmetrizeTest, TheSourceRegionStaysAndTheRestBecomesItsImage)
{
    const level::Level before = Level();
    for (const SymmetryMode mode : SymmetricModes) {
        const std::string name = SymmetryModeName(mode);
        const Symmetry symmetry(mode);
        // The previous mode has already rewritten the level, so each mode starts again from the
        // same copy.
        Level() = before;
        const SymmetrizeResult result = Symmetrize(Level(), mode);
        ASSERT_TRUE(result.Done) << name << ": " << result.Message;
        EXPECT_EQ(test::SymmetryFault(Level(), mode), "") << name;

        int kept = 0;
        int used = 0;
        for (int y = 1; y <= 128; ++y) {
            for (int x = 1; x <= 128; ++x) {
                if (symmetry.CellInSource(x, y)) {
                    ASSERT_EQ(Level().Map.Heights(x, y), before.Map.Heights(x, y)) << name;
                }
            }
        }
        // Slots count from 1. A kept object must stay in its own slot with every field unchanged;
        // images may only use the slots that are left.
        for (int slot = 1; slot <= level::ObjectTable::SlotCount; ++slot) {
            const ObjectRecord& old = before.Objects.Record(slot);
            if (!old.IsFree() && symmetry.PositionInSource(old.PosX, old.PosY)) {
                EXPECT_EQ(Level().Objects.Record(slot), old) << name << " moved the kept slot " << slot;
                ++kept;
            }
            used += Level().Objects.Record(slot).IsFree() ? 0 : 1;
        }
        // Guards against a level with hardly any objects in the source region, where the
        // comparisons above would pass without testing much.
        EXPECT_GT(kept, 5) << name;
        EXPECT_EQ(result.ObjectsKept, kept) << name;
        // Each kept object ends up with one record per turn, itself included. Anything more would
        // be an old object outside the source region that was not removed.
        EXPECT_EQ(used, kept * symmetry.Turns()) << name;

        // Symmetric already, it stays so and keeps its objects.
        const level::Level once = Level();
        ASSERT_TRUE(Symmetrize(Level(), mode).Done);
        EXPECT_EQ(Level().Map, once.Map) << name;
        EXPECT_EQ(test::SymmetryFault(Level(), mode), "") << name;
    }
}

TEST_F(SymmetrizeTest, ImagesThatDoNotFitChangeNothingUnlessNatureMayGo)
{
    // 334 objects in the top-left quarter need 1336 slots in quad, 668 in the
    // two-fold modes.
    Level().Objects.Clear();
    // PosX stays at or below 126 and PosY at or below 119, so the cells reach at most column 64
    // and row 60. All 334 objects are therefore in the source region of every mode.
    for (int slot = 1; slot <= 334; ++slot) {
        // The first 200 objects belong to 255, which counts as nature; the remaining 134 belong to
        // players 0 to 3.
        const auto player = static_cast<std::uint8_t>(slot <= 200 ? 255 : slot % 4);
        Level().Objects.Record(slot + 5) = {.UnitId1 = 1,
                                            .UnitId2 = 1,
                                            .Player = player,
                                            .PosY = static_cast<std::uint8_t>(slot % 120),
                                            .PosX = static_cast<std::uint8_t>(slot % 127)};
    }
    const level::Level before = Level();
    // Without a third argument, too many images means refusal. The map is compared as well as the
    // objects, since a half-applied symmetry would be worse than none.
    const SymmetrizeResult refused = Symmetrize(Level(), SymmetryMode::Quad);
    EXPECT_FALSE(refused.Done);
    EXPECT_EQ(refused.SlotsNeeded, 1336);
    EXPECT_NE(refused.Message.find("1336"), std::string::npos) << refused.Message;
    EXPECT_EQ(Level().Map, before.Map);
    EXPECT_EQ(Level().Objects, before.Objects);
    // The refused level is still intact, so it serves for the two-fold case, whose 668 slots do
    // fit.
    EXPECT_TRUE(Symmetrize(Level(), SymmetryMode::MirrorX).Done);

    // The generator may drop nature, from the last slots, but keeps every player's object.
    Level() = before;
    const SymmetrizeResult trimmed = Symmetrize(Level(), SymmetryMode::Quad, ObjectOverflow::DropNature);
    ASSERT_TRUE(trimmed.Done) << trimmed.Message;
    // 250 objects with their images take 1000 slots. The 134 player objects all stay, leaving room
    // for 116 of nature, so 84 are dropped.
    EXPECT_EQ(trimmed.ObjectsKept, 250);
    EXPECT_EQ(test::SymmetryFault(Level(), SymmetryMode::Quad), "");
    for (int slot = 1; slot <= 334; ++slot) {
        const bool stays = slot > 200 || slot <= 116;
        // Dropped slots may be free or reused by an image. An image lies outside the source
        // quarter, so it cannot equal the record that stood there before.
        EXPECT_EQ(Level().Objects.Record(slot + 5) == before.Objects.Record(slot + 5), stays) << slot;
    }
}

} // namespace
} // namespace tervale::fairness
