#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "fairness/Symmetry.h"
#include "level/Level.h"

namespace tervale::fairness {

// The measures of the balance report, one column each.
enum class BalanceColumn {
    Land20,           // land cells (height > 0) reachable over land within 20 steps
    Land40,           // … within 40 steps
    Land64,           // … within 64 steps
    Trees20,          // trees on the cells reachable within 20 steps
    WildMen20,        // wild men on those cells
    WalkToShaman,     // steps over land to the nearest other shaman, when any can be reached
    StraightToShaman, // straight distance in cells to the nearest other shaman, when there is one
};
inline constexpr std::size_t BalanceColumnCount = 7;
inline constexpr std::array<int, 3> LandReaches{20, 40, 64};
inline constexpr int ObjectReach = 20;

// One player with a shaman: the first shaman of that owner, in slot order.
struct PlayerBalance {
    std::uint8_t Player = 0; // 0 Blue .. 3 Green
    int Slot = 0;
    CellPoint Cell;
    // By BalanceColumn; none where there is nothing to measure.
    std::array<std::optional<double>, BalanceColumnCount> Values{};

    std::optional<double> Value(BalanceColumn column) const { return Values[static_cast<std::size_t>(column)]; }
};

// How far apart the players' values of one column lie.
struct ColumnSpread {
    enum class Kind {
        Ratio,         // the largest value over the smallest; exactly 1 when all are equal
        Infinite,      // the smallest is 0 and another is not
        NotComparable, // some players have a value and some have none, or there are no players
    };
    Kind Is = Kind::NotComparable;
    double Ratio = 0;
};

struct BalanceReport {
    std::vector<PlayerBalance> Players; // in player order
    std::array<ColumnSpread, BalanceColumnCount> Spreads{};
    // A mode the level is exactly symmetric in, quad before the others, or None.
    SymmetryMode Symmetry = SymmetryMode::None;

    const ColumnSpread& Spread(BalanceColumn column) const { return Spreads[static_cast<std::size_t>(column)]; }
};

// Measures the level. Walks go over the four neighbours of a cell, do not wrap
// at the edges, and only over land: a shaman on water reaches nothing. An
// object stands on the cell (PosX \ 2 + 1, PosY \ 2 + 1).
BalanceReport MeasureBalance(const level::Level& level);

// The spread of a column's values as the report defines it.
ColumnSpread SpreadOf(const std::vector<std::optional<double>>& values);

} // namespace tervale::fairness
