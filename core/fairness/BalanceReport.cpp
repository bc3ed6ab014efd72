/*
 * Measures how evenly a level treats its players. MeasureBalance finds one shaman per player,
 * walks over land from each, fills that player's columns from the step counts, reduces every
 * column to a spread and finally looks for an exact symmetry. The list of players must be complete
 * before Measure runs, because each player's distances are taken to all the others in it.
 */
#include "fairness/BalanceReport.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "fairness/Symmetrize.h"

namespace tervale::fairness {
namespace {

using level::HeightMap;
using level::ObjectRecord;

// Being the largest int, it fails every "within so many steps" comparison without a test of its
// own.
constexpr int Unreached = std::numeric_limits<int>::max();
constexpr int PlayerTotal = 4;

// The owner test also shuts out Nature's 255, so Player can safely index the four entries of
// shamanSlots.
bool IsShaman(const ObjectRecord& record)
{
    return !record.IsFree() && record.UnitId1 == 7 && record.UnitId2 == 1 && record.Player < PlayerTotal;
}

bool IsTree(const ObjectRecord& record)
{
    return !record.IsFree() && record.UnitId2 == 5 && record.UnitId1 >= 1 && record.UnitId1 <= 6;
}

bool IsWildMan(const ObjectRecord& record)
{
    return !record.IsFree() && record.UnitId1 == 1 && record.UnitId2 == 1;
}

// Two position units make one cell and cells count from 1: positions 0 and 1 give cell 1, and 255
// gives cell 128. Any byte therefore yields a cell on the map.
CellPoint CellOf(const ObjectRecord& record)
{
    return {record.PosX / 2 + 1, record.PosY / 2 + 1};
}

// Steps from a cell to every cell reachable over land, breadth first.
std::vector<int> WalkFrom(const HeightMap& map, CellPoint start)
{
    std::vector<int> steps(HeightMap::CellCount, Unreached);
    // With the start on water even the start cell stays unreached, so all land and object counts
    // come out as 0.
    if (map.Heights(start.x, start.y) <= 0) {
        return steps;
    }
    std::vector<CellPoint> queue{start};
    steps[HeightMap::Index(start.x, start.y)] = 0;
    constexpr std::array<CellPoint, 4> neighbours{{{1, 0}, {-1, 0}, {0, 1}, {0, -1}}};
    // The queue grows while it is read, and push_back may move its contents. That is why the loop
    // goes by index and the cell is copied out.
    for (std::size_t next = 0; next < queue.size(); ++next) {
        const CellPoint cell = queue[next];
        const int step = steps[HeightMap::Index(cell.x, cell.y)] + 1;
        for (const CellPoint& offset : neighbours) {
            const int x = cell.x + offset.x;
            const int y = cell.y + offset.y;
            // The edge tests come first so that Heights is never asked for a cell off the map.
            if (x < 1 || y < 1 || x > HeightMap::Size || y > HeightMap::Size || map.Heights(x, y) <= 0) {
                continue;
            }
            int& reached = steps[HeightMap::Index(x, y)];
            // Cells leave the queue in order of steps, so the first arrival is the shortest walk.
            // Queueing a cell only then also makes the loop end.
            if (reached == Unreached) {
                reached = step;
                queue.push_back({x, y});
            }
        }
    }
    return steps;
}

void Measure(PlayerBalance& player, const level::Level& level, const std::vector<int>& steps,
             const std::vector<PlayerBalance>& everyone)
{
    const auto set = [&player](BalanceColumn column, double value) {
        player.Values[static_cast<std::size_t>(column)] = value;
    };
    for (std::size_t k = 0; k < LandReaches.size(); ++k) {
        // Here k is both the reach and the column number, so the first three BalanceColumn values
        // must stay in the order of LandReaches. The counts nest: a cell 30 steps away is in
        // Land40 and Land64 but not in Land20.
        const auto land = std::count_if(steps.begin(), steps.end(), [&](int s) { return s <= LandReaches[k]; });
        set(static_cast<BalanceColumn>(k), static_cast<double>(land));
    }
    int trees = 0;
    int wildMen = 0;
    // Free records need no check here, since IsTree and IsWildMan turn them down.
    for (const ObjectRecord& record : level.Objects) {
        const CellPoint cell = CellOf(record);
        if (steps[HeightMap::Index(cell.x, cell.y)] <= ObjectReach) {
            trees += IsTree(record) ? 1 : 0;
            wildMen += IsWildMan(record) ? 1 : 0;
        }
    }
    set(BalanceColumn::Trees20, trees);
    set(BalanceColumn::WildMen20, wildMen);
    for (const PlayerBalance& other : everyone) {
        if (other.Player == player.Player) {
            continue;
        }
        // A shaman on water or across it is Unreached and adds no walk; if that holds for all the
        // others, the column stays empty. The straight distance is taken regardless: 3 cells
        // across and 4 down give 5.
        const int walk = steps[HeightMap::Index(other.Cell.x, other.Cell.y)];
        if (walk != Unreached) {
            const auto nearest = player.Value(BalanceColumn::WalkToShaman);
            set(BalanceColumn::WalkToShaman, std::min<double>(walk, nearest.value_or(walk)));
        }
        const double straight = std::hypot(other.Cell.x - player.Cell.x, other.Cell.y - player.Cell.y);
        const auto nearest = player.Value(BalanceColumn::StraightToShaman);
        set(BalanceColumn::StraightToShaman, std::min(straight, nearest.value_or(straight)));
    }
}

} // namespace

ColumnSpread SpreadOf(const std::vector<std::optional<double>>& values)
{
    if (values.empty()) {
        return {};
    }
    // Must come before the other tests: values that are all 0, or all missing, count as equal and
    // give 1, and so does a lone player.
    if (std::all_of(values.begin(), values.end(), [&](const auto& value) { return value == values.front(); })) {
        return {ColumnSpread::Kind::Ratio, 1.0};
    }
    if (std::any_of(values.begin(), values.end(), [](const auto& value) { return !value; })) {
        return {};
    }
    double smallest = *values.front();
    double largest = smallest;
    for (const auto& value : values) {
        smallest = std::min(smallest, *value);
        largest = std::max(largest, *value);
    }
    // Values 0 and 5 end here, avoiding a division by zero, while 4 and 6 go on to give 1.5.
    if (smallest <= 0) {
        return {ColumnSpread::Kind::Infinite, 0};
    }
    return {ColumnSpread::Kind::Ratio, largest / smallest};
}

BalanceReport MeasureBalance(const level::Level& level)
{
    BalanceReport report;
    // Slots count from 1, so 0 marks a player without a shaman, who is then left out of the
    // report.
    std::array<int, PlayerTotal> shamanSlots{};
    for (int slot = level::ObjectTable::SlotCount; slot >= 1; --slot) {
        const ObjectRecord& record = level.Objects.Record(slot);
        if (IsShaman(record)) {
            shamanSlots[record.Player] = slot; // the lowest slot wins
        }
    }
    for (std::uint8_t player = 0; player < PlayerTotal; ++player) {
        if (const int slot = shamanSlots[player]; slot != 0) {
            report.Players.push_back({player, slot, CellOf(level.Objects.Record(slot)), {}});
        }
    }
    for (PlayerBalance& player : report.Players) {
        Measure(player, level, WalkFrom(level.Map, player.Cell), report.Players);
    }
    for (std::size_t column = 0; column < BalanceColumnCount; ++column) {
        std::vector<std::optional<double>> values;
        for (const PlayerBalance& player : report.Players) {
            values.push_back(player.Values[column]);
        }
        report.Spreads[column] = SpreadOf(values);
    }
    // Quad first: a level of quarter turns is symmetric under the half turn too.
    for (const SymmetryMode mode :
         {SymmetryMode::Quad, SymmetryMode::MirrorX, SymmetryMode::MirrorY, SymmetryMode::Point}) {
        if (IsSymmetric(level, mode)) {
            report.Symmetry = mode;
            break;
        }
    }
    return report;
}

} // namespace tervale::fairness
