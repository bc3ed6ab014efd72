/*
 * Runs the random level generator with a symmetry mode set and checks what it leaves behind. Two
 * tests run it whole on a new session with a fixed seed, then read the finished objects or the
 * status texts the host recorded. The third calls the single phases itself, to see where the
 * landmasses start. InSource ties the first and third together: it tells in which half or quarter
 * of the map a cell must lie.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <map>
#include <set>
#include <string>

#include "LevelSession.h"
#include "SymmetryCheck.h"
#include "terrain/RandomLevel.h"

namespace tervale::terrain {
namespace {

using fairness::SymmetryMode;
using Players = std::array<bool, 4>;

std::string Name(SymmetryMode mode)
{
    return fairness::SymmetryModeName(mode);
}

// The source regions, as the modes define them.
bool InSource(SymmetryMode mode, int x, int y)
{
    // Cells count from 1, and the border cell 64 is still inside. Point takes the same half as
    // MirrorY. Quad needs both conditions, so (64, 65) is outside it but inside MirrorX's half.
    switch (mode) {
    case SymmetryMode::MirrorX: return x <= 64;
    case SymmetryMode::MirrorY:
    case SymmetryMode::Point: return y <= 64;
    case SymmetryMode::Quad: return x <= 64 && y <= 64;
    case SymmetryMode::None: break;
    }
    return true;
}

TEST(SymmetricGenerationTest, TheLevelIsSymmetricWithOneShamanForEachPlayerOfAPair)
{
    // A player brings in its partners, so more owners are expected than were asked for: player 1
    // alone gives 0 and 1, player 2 under Point gives 2 and 3, and player 3 under Quad gives all
    // four.
    const struct {
        SymmetryMode mode;
        Players asked;
        std::set<int> owners;
    } cases[] = {
        {SymmetryMode::MirrorX, {false, true, false, false}, {0, 1}},
        {SymmetryMode::MirrorY, {true, false, false, true}, {0, 1, 2, 3}},
        {SymmetryMode::Point, {false, false, true, false}, {2, 3}},
        {SymmetryMode::Quad, {false, false, false, true}, {0, 1, 2, 3}},
    };
    for (const auto& c : cases) {
        for (const std::uint64_t seed : {3U, 2024U}) {
            const std::string what = Name(c.mode) + ", seed " + std::to_string(seed);
            test::LevelSession session;
            RandomLevelInputs inputs;
            inputs.Symmetry = c.mode;
            inputs.Players = c.asked;
            ASSERT_TRUE(RandomLevel(session.state, session.host).Run(inputs, seed)) << what;
            const level::Level& level = session.state.Level;
            EXPECT_EQ(test::SymmetryFault(level, c.mode), "") << what;
            EXPECT_TRUE(session.host.messages.empty()) << what;

            std::map<int, int> shamans;
            const level::ObjectRecord* sourceShaman = nullptr;
            int trees = 0;
            for (const level::ObjectRecord& record : level.Objects) {
                if (record.UnitId1 == 7 && record.UnitId2 == 1) {
                    ++shamans[record.Player];
                    // Object positions run two to a cell from 0, so halving and adding 1 gives the
                    // cell: 126 and 127 fall in cell 64, inside the source, and 128 in cell 65,
                    // outside. The owners are sorted, so begin() is the lowest player expected.
                    if (InSource(c.mode, record.PosX / 2 + 1, record.PosY / 2 + 1) &&
                        record.Player == *c.owners.begin()) {
                        sourceShaman = &record;
                    }
                }
                trees += record.UnitId2 == 5 ? 1 : 0;
            }
            std::set<int> owners;
            for (const auto& [owner, count] : shamans) {
                owners.insert(owner);
                EXPECT_EQ(count, 1) << what << ", player " << owner;
            }
            EXPECT_EQ(owners, c.owners) << what;
            EXPECT_GT(trees, 20) << what;

            // The first of the pair stands in the source region with its whole escort.
            ASSERT_NE(sourceShaman, nullptr) << what;
            // Two columns, 2 to either side of the shaman, times three rows make six places. The
            // shaman's own column never counts, since dx must be 2 or -2.
            int escort = 0;
            for (const level::ObjectRecord& record : level.Objects) {
                const int dx = record.PosX - sourceShaman->PosX;
                const int dy = record.PosY - sourceShaman->PosY;
                escort += record.UnitId1 == 1 && record.UnitId2 == 1 && (dx == 2 || dx == -2) &&
                                  (dy == -2 || dy == 0 || dy == 2)
                              ? 1
                              : 0;
            }
            EXPECT_EQ(escort, 6) << what;
        }
    }
}

TEST(SymmetricGenerationTest, PhasesReadAsAlwaysAndTheSymmetryFollowsPhaseSeven)
{
    for (const bool shamans : {true, false}) {
        test::LevelSession session;
        RandomLevelInputs inputs;
        inputs.Islands = 2;
        inputs.Lands = 2;
        inputs.Forests = 1;
        inputs.WildMen = 1;
        inputs.PlaceShamen = shamans;
        inputs.Symmetry = SymmetryMode::Point;
        ASSERT_TRUE(RandomLevel(session.state, session.host).Run(inputs, 8));
        const std::vector<std::string>& statuses = session.host.statusTexts;
        // Guards the index below: with fewer than two texts, size() - 2 would wrap round to a huge
        // number.
        ASSERT_GE(statuses.size(), 2U);
        EXPECT_EQ(statuses.back(), "Symmetry: point");
        EXPECT_EQ(statuses[statuses.size() - 2],
                  shamans ? "Phase 7: Placing Shamans... (4/4)" : "Phase 6: Placing Wildmen... (1/1)");
        for (const char* text :
             {"Phase 1: Delete Old Map", "Phase 2: Creating Island: 2/2", "Phase 3: Creating Land 2/2",
              "Phase 4: Filtering... (5/5)", "Phase 5: Planting Forests... (1/1)"}) {
            EXPECT_NE(std::find(statuses.begin(), statuses.end(), text), statuses.end()) << text;
        }
    }
    EXPECT_EQ(RunSummary(RandomLevelInputs{.Symmetry = SymmetryMode::Quad}, 42),
              "Created a random map: 15 islands, 15 low-lands, 5 land filters, 15 forests, 15 wildmen-groups, seed "
              "42, symmetry quad");
}

TEST(SymmetricGenerationTest, IslandsAndLowLandsStartInTheSourceRegion)
{
    for (const SymmetryMode mode : fairness::SymmetricModes) {
        test::LevelSession session;
        // The phases are called without Run, so the random numbers are seeded here, and the mode
        // is set before the first landmass is made.
        session.state.Random.Seed(12);
        RandomLevel generator(session.state, session.host);
        generator.SetSymmetry(mode);
        generator.DeleteOldMap(true);
        generator.CreateIslands(10);
        generator.CreateLowLands(10);
        // Ten islands and ten low-lands must be in the list; an empty one would let the loop below
        // pass without checking anything.
        ASSERT_EQ(generator.Landmasses().size(), 20U);
        for (const Landmass& landmass : generator.Landmasses()) {
            EXPECT_TRUE(InSource(mode, static_cast<int>(landmass.CentreX), static_cast<int>(landmass.CentreY)))
                << Name(mode) << ": (" << landmass.CentreX << ", " << landmass.CentreY << ")";
        }
    }
}

} // namespace
} // namespace tervale::terrain
