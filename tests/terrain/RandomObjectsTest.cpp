#include <gtest/gtest.h>

#include <array>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "RecordingHost.h"
#include "terrain/RandomObjects.h"

namespace tervale::terrain {
namespace {

using Position = std::pair<int, int>;

constexpr std::array<bool, 4> AllPlayers{true, true, true, true};

class RandomObjectsTest : public ::testing::Test {
protected:
    void Place(std::vector<Landmass> landmasses, const std::array<bool, 4>& players)
    {
        PlaceShamans(objects, host, landmasses, players);
        remaining = std::move(landmasses);
    }
    // Where each player's shaman stands, in slot order.
    std::vector<std::pair<int, Position>> Shamans() const
    {
        std::vector<std::pair<int, Position>> found;
        for (const level::ObjectRecord& record : objects) {
            if (record.UnitId1 == 7 && record.UnitId2 == 1) {
                found.push_back({record.Player, {record.PosX, record.PosY}});
            }
        }
        return found;
    }
    std::set<Position> WildMen() const
    {
        std::set<Position> found;
        for (const level::ObjectRecord& record : objects) {
            if (record.UnitId1 == 1 && record.UnitId2 == 1 && record.Player == 255) {
                found.insert({record.PosX, record.PosY});
            }
        }
        return found;
    }

    level::ObjectTable objects;
    test::RecordingHost host;
    std::vector<Landmass> remaining;
};

TEST_F(RandomObjectsTest, AddObjectFillsTheLowestFreeSlotAndOnlyFiveFields)
{
    objects.Record(1) = {.UnitId1 = 1, .UnitId2 = 1, .PosY = 0, .PosX = 0};
    objects.Record(2) = {.UnitId1 = 0, .UnitId2 = 0, .Player = 3, .PosYFine = 6, .PosY = 0, .PosX = 0, .Field7 = 8};
    AddObject(objects, 10, 20, 4, 5, 255);
    EXPECT_EQ(objects.Record(2),
              (level::ObjectRecord{
                  .UnitId1 = 4, .UnitId2 = 5, .Player = 255, .PosYFine = 6, .PosY = 20, .PosX = 10, .Field7 = 8}));

    for (level::ObjectRecord& record : objects) {
        record.PosX = 1;
    }
    const level::ObjectTable full = objects;
    AddObject(objects, 10, 20, 4, 5, 255); // no free slot: nothing happens
    EXPECT_TRUE(std::equal(objects.begin(), objects.end(), full.begin()));
}

TEST_F(RandomObjectsTest, AShamanStandsBetweenSixWildMenWithItsColumnLeftFree)
{
    Place({{30, 40, 100}}, {true, false, false, false});
    ASSERT_EQ(Shamans(), (std::vector<std::pair<int, Position>>{{0, {60, 80}}}));
    EXPECT_EQ(WildMen(), (std::set<Position>{{58, 78}, {58, 80}, {58, 82}, {62, 78}, {62, 80}, {62, 82}}));
    EXPECT_EQ(objects.FirstFreeSlot(), 8); // the shaman first, then its escort in order
    EXPECT_EQ(objects.Record(2).PosX, 58);
    EXPECT_EQ(objects.Record(2).PosY, 78);
    EXPECT_EQ(objects.Record(7).PosY, 82);
    EXPECT_TRUE(remaining.empty());
}

TEST_F(RandomObjectsTest, PositionsBeyondTheMapEdgeAreHeldAtIt)
{
    Place({{128, 1, 100}}, {true, false, false, false});
    ASSERT_EQ(Shamans(), (std::vector<std::pair<int, Position>>{{0, {255, 2}}}));
    EXPECT_EQ(WildMen(), (std::set<Position>{{254, 0}, {254, 2}, {254, 4}, {255, 0}, {255, 2}, {255, 4}}));
}

// Two landmasses, blue and red ticked: blue takes the larger; red's score of
// the other is its size × the distance to blue's shaman / 100, at most the
// score left at its position.
TEST_F(RandomObjectsTest, TwoLandmassesShareOutByScore)
{
    struct Case {
        std::vector<Landmass> landmasses;
        std::vector<std::pair<int, Position>> shamans;
        bool message;
    };
    const Case cases[] = {
        {{{10, 10, 300}, {50, 10, 400}}, {{0, {100, 20}}, {1, {20, 20}}}, false}, // red: min(300, 120)
        {{{10, 10, 300}, {10, 10, 400}}, {{0, {20, 20}}}, true},                  // same centre: red scores 0
        {{{10, 10, 400}, {60, 10, 300}}, {{0, {20, 20}}, {1, {120, 20}}}, false}, // red: min(400, 150)
    };
    for (const Case& c : cases) {
        objects.Clear();
        host.messages.clear();
        Place(c.landmasses, {true, true, false, false});
        EXPECT_EQ(Shamans(), c.shamans);
        EXPECT_EQ(host.messages.size(), c.message ? 1U : 0U);
    }
}

TEST_F(RandomObjectsTest, ScoresStayAtTheirPositionsWhenALandmassLeaves)
{
    // Blue takes the 400 landmass. The 300 one moves to position 1, where
    // blue's 400 is still stored, and the 320 one to position 2, which holds
    // 300. Both lie 110 cells from blue's shaman: 330 < 400 lowers the first to
    // 330, 352 is not below 300, so the 300 landmass wins red's turn.
    Place({{10, 10, 400}, {120, 10, 300}, {10, 120, 320}}, {true, true, false, false});
    EXPECT_EQ(Shamans(), (std::vector<std::pair<int, Position>>{{0, {20, 20}}, {1, {240, 20}}}));
    EXPECT_EQ(remaining, (std::vector<Landmass>{{10, 120, 320}}));
}

TEST_F(RandomObjectsTest, TooFewLandmassesStopThePhaseWithOneMessage)
{
    struct Case {
        std::array<bool, 4> players;
        std::size_t shamans;
        std::string lastStatus;
    };
    const std::vector<Landmass> several{{10, 10, 300}, {60, 60, 400}, {100, 20, 200}};
    const Case cases[] = {
        {AllPlayers, 1, "Phase 7: Placing Shamans... (2/4)"},                // one landmass for four players
        {{false, true, true, true}, 0, "Phase 7: Placing Shamans... (2/4)"}, // without blue nothing scores
        {{true, false, true, false}, 2, "Phase 7: Placing Shamans... (4/4)"},
    };
    for (const Case& c : cases) {
        objects.Clear();
        host.messages.clear();
        host.statusTexts.clear();
        Place(c.shamans == 1 ? std::vector<Landmass>{{40, 40, 500}} : several, c.players);
        EXPECT_EQ(Shamans().size(), c.shamans);
        EXPECT_EQ(host.statusTexts.back(), c.lastStatus);
        if (c.lastStatus.ends_with("(2/4)")) {
            ASSERT_EQ(host.messages.size(), 1U);
            EXPECT_EQ(host.messages[0].text, "You need to set number of lands/islands higher to place more shamen!");
            EXPECT_EQ(host.messages[0].buttons, shell::MessageButtons::Ok);
        } else {
            EXPECT_TRUE(host.messages.empty());
        }
    }
}

} // namespace
} // namespace tervale::terrain
