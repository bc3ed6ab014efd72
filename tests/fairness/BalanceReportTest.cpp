/*
 * Balance reports are measured here on two sorts of level: a hand-built one whose cell counts and
 * distances can be worked out on paper, and generated symmetric ones where the players must come
 * out alike. The built level goes through MeasureBalance, and the resulting values, the spreads
 * between players and the printed lines are compared in turn. SpreadOf is also fed short lists
 * directly, to fix what happens with zeros and missing values. Levels are built in memory, so no
 * game files are needed.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "LevelSession.h"
#include "fairness/BalanceReport.h"
#include "fairness/BalanceTable.h"
#include "terrain/RandomLevel.h"

namespace tervale::fairness {
namespace {

using level::ObjectRecord;
using Kind = ColumnSpread::Kind;

// An object standing on cell (x, y).
ObjectRecord At(int x, int y, std::uint8_t unitId1, std::uint8_t unitId2, std::uint8_t player)
{
    // A cell covers two positions on each axis, and position / 2 + 1 gives the cell back. Cell
    // (12, 11) becomes PosX 22 and PosY 21, which lead to 12 and 11 again. X uses the lower
    // position of the pair and Y the upper one; cell 128 gives 254 and 255, so both still fit in a
    // byte.
    return {.UnitId1 = unitId1,
            .UnitId2 = unitId2,
            .Player = player,
            .PosY = static_cast<std::uint8_t>(2 * y - 1),
            .PosX = static_cast<std::uint8_t>(2 * x - 2)};
}

// Island A: 5 × 4 cells at columns 10..14, rows 10..13, with Blue's shaman at
// (12, 11) and Yellow's at (14, 13), three trees and two wild men, and a wild
// man in the water beside it. Island B: one column of 50 cells at column 100,
// rows 20..69, Red's shaman at its top, a tree 5 steps away and one 25 steps
// away. The two corners of island A touch the map's edges nowhere, and
// nothing joins the islands.
level::Level TwoIslands()
{
    // Cells not raised below keep their default height and act as water, which is what separates
    // the islands.
    level::Level level;
    for (int x = 10; x <= 14; ++x) {
        for (int y = 10; y <= 13; ++y) {
            level.Map.Heights(x, y) = 40;
        }
    }
    for (int y = 20; y <= 69; ++y) {
        level.Map.Heights(100, y) = 300;
    }
    // The last entry shares its first id with the shamans and its second with the trees. It must
    // count as neither, or island A would have four trees instead of three.
    const ObjectRecord objects[] = {
        At(12, 11, 7, 1, level::Red), // a second shaman of Red in a later slot does not count
        At(12, 11, 7, 1, level::Blue),    At(14, 13, 7, 1, level::Yellow),  At(100, 20, 7, 1, level::Red),
        At(10, 10, 1, 5, level::Nature),  At(11, 13, 6, 5, level::Nature),  At(14, 10, 3, 5, level::Nature),
        At(13, 12, 1, 1, level::Nature),  At(10, 12, 1, 1, level::Nature),  At(9, 10, 1, 1, level::Nature),
        At(100, 25, 2, 5, level::Nature), At(100, 45, 4, 5, level::Nature), At(12, 12, 7, 5, level::Nature),
    };
    // Objects fill slots 3 to 15 in list order. The swap below relies on this: slot 3 holds Red's
    // extra shaman and slot 6 the one on island B.
    int slot = 3;
    for (const ObjectRecord& object : objects) {
        level.Objects.Record(slot++) = object;
    }
    // Red's first shaman is the one on island B.
    std::swap(level.Objects.Record(3), level.Objects.Record(6));
    return level;
}

TEST(BalanceReportTest, TwoIslandsOfKnownSizeGiveKnownAnswers)
{
    const BalanceReport report = MeasureBalance(TwoIslands());
    ASSERT_EQ(report.Players.size(), 3U);
    const double blueToYellow = std::sqrt(8.0);
    const double redToYellow = std::hypot(86.0, 7.0);
    // Red's nearest shaman in a straight line is Yellow's, 86 columns and 7 rows away; Blue's is
    // 88 and 9. The distance does not wrap round the map, which would make it 42 columns.
    const struct {
        std::uint8_t player;
        CellPoint cell;
        // In column order, Red reaches 21 cells within 20 steps (rows 20 to 40), 41 within 40, and
        // all 50 within 64. Only the tree 5 steps away is in range, and no walk leads to another
        // shaman, hence the nullopt. Blue and Yellow are 2 columns and 2 rows apart, so they walk
        // 4 steps.
        std::array<std::optional<double>, BalanceColumnCount> values;
    } expected[] = {
        {level::Blue, {12, 11}, {20, 20, 20, 3, 2, 4, blueToYellow}},
        {level::Red, {100, 20}, {21, 41, 50, 1, 0, std::nullopt, redToYellow}},
        {level::Yellow, {14, 13}, {20, 20, 20, 3, 2, 4, blueToYellow}},
    };
    // Players are expected in the order Blue, Red, Yellow, although Red's shaman sits in the
    // lowest slot.
    for (std::size_t k = 0; k < report.Players.size(); ++k) {
        const PlayerBalance& player = report.Players[k];
        EXPECT_EQ(player.Player, expected[k].player);
        EXPECT_EQ(player.Cell, expected[k].cell) << PlayerName(player.Player);
        for (std::size_t column = 0; column < BalanceColumnCount; ++column) {
            // Once both sides agree on having a value, testing one of them is enough to
            // dereference both.
            ASSERT_EQ(player.Values[column].has_value(), expected[k].values[column].has_value())
                << PlayerName(player.Player) << " " << ColumnHeading(static_cast<BalanceColumn>(column));
            if (player.Values[column]) {
                EXPECT_DOUBLE_EQ(*player.Values[column], *expected[k].values[column])
                    << PlayerName(player.Player) << " " << ColumnHeading(static_cast<BalanceColumn>(column));
            }
        }
    }
    // A ratio is the largest value over the smallest. Wild men are 2 against 0, which has no
    // finite ratio, and the walk is missing for Red alone, so it cannot be compared.
    const struct {
        BalanceColumn column;
        Kind kind;
        double ratio;
    } spreads[] = {
        {BalanceColumn::Land20, Kind::Ratio, 21.0 / 20},
        {BalanceColumn::Land40, Kind::Ratio, 41.0 / 20},
        {BalanceColumn::Land64, Kind::Ratio, 50.0 / 20},
        {BalanceColumn::Trees20, Kind::Ratio, 3},
        {BalanceColumn::WildMen20, Kind::Infinite, 0},
        {BalanceColumn::WalkToShaman, Kind::NotComparable, 0},
        {BalanceColumn::StraightToShaman, Kind::Ratio, redToYellow / blueToYellow},
    };
    for (const auto& s : spreads) {
        const ColumnSpread& spread = report.Spread(s.column);
        EXPECT_EQ(spread.Is, s.kind) << ColumnHeading(s.column);
        if (s.kind == Kind::Ratio) {
            EXPECT_DOUBLE_EQ(spread.Ratio, s.ratio) << ColumnHeading(s.column);
        }
    }
    EXPECT_EQ(report.Symmetry, SymmetryMode::None);

    const std::vector<std::string> lines = BalanceLines(report);
    ASSERT_EQ(lines.size(), 6U);
    EXPECT_EQ(lines[0].rfind("Player  Shaman  ", 0), 0U) << lines[0];
    EXPECT_EQ(lines[2].rfind("Red     100,20", 0), 0U) << lines[2];
    EXPECT_NE(lines[2].find("  21  "), std::string::npos) << lines[2];
    EXPECT_NE(lines[4].find("1.05"), std::string::npos) << lines[4];
    EXPECT_NE(lines[4].find("inf"), std::string::npos) << lines[4];
    EXPECT_EQ(lines[5], "Symmetry: none");
}

TEST(BalanceReportTest, SpreadsCompareOnlyWhatEveryPlayerHas)
{
    using Values = std::vector<std::optional<double>>;
    // Equal zeros count as alike instead of dividing 0 by 0, and so do values missing for
    // everyone. A value missing for only some, or an empty list, cannot be compared.
    const struct {
        Values values;
        Kind kind;
        double ratio;
    } cases[] = {
        {{4.0, 4.0, 4.0}, Kind::Ratio, 1},
        {{std::nullopt, std::nullopt}, Kind::Ratio, 1}, // nobody can walk to anybody: alike
        {{0.0, 0.0}, Kind::Ratio, 1},
        {{2.0, 5.0, 4.0}, Kind::Ratio, 2.5},
        {{0.0, 3.0}, Kind::Infinite, 0},
        {{3.0, std::nullopt}, Kind::NotComparable, 0},
        {{}, Kind::NotComparable, 0},
    };
    for (const auto& c : cases) {
        const ColumnSpread spread = SpreadOf(c.values);
        EXPECT_EQ(spread.Is, c.kind);
        // The ratio is checked for every kind, so a spread that is not a ratio must carry 0.
        EXPECT_EQ(spread.Ratio, c.ratio);
    }
}

TEST(BalanceReportTest, ASymmetricLevelHasSpreadsOfExactlyOne)
{
    for (const SymmetryMode mode : SymmetricModes) {
        test::LevelSession session;
        terrain::RandomLevelInputs inputs;
        inputs.Symmetry = mode;
        // One player is asked for; the generator adds the partners the symmetry demands, giving
        // two players, or four in quad.
        inputs.Players = {true, false, false, false};
        ASSERT_TRUE(terrain::RandomLevel(session.state, session.host).Run(inputs, 5));
        const BalanceReport report = MeasureBalance(session.state.Level);
        const std::string name = SymmetryModeName(mode);
        EXPECT_EQ(report.Players.size(), mode == SymmetryMode::Quad ? 4U : 2U) << name;
        EXPECT_EQ(report.Symmetry, mode) << name;
        for (std::size_t column = 0; column < BalanceColumnCount; ++column) {
            EXPECT_EQ(report.Spreads[column].Is, Kind::Ratio) << name << " " << column;
            // Exact equality is intended: mirrored players have identical values, so the division
            // leaves no rounding.
            EXPECT_EQ(report.Spreads[column].Ratio, 1.0) << name << " " << column;
        }
        // Players who all had no land would also show a spread of 1, so this makes sure something
        // was measured.
        EXPECT_GT(*report.Players[0].Value(BalanceColumn::Land64), 0) << name;
    }
}

} // namespace
} // namespace tervale::fairness
