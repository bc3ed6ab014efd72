/*
 * Turns a balance report into text. Small functions give the wording of each name, key, value and
 * spread, and BalanceLines builds all rows from them as strings before it lays anything out,
 * because a column's width is known only when its longest entry is.
 */
#include "fairness/BalanceTable.h"

#include <algorithm>
#include <array>
#include <cstdio>

namespace tervale::fairness {
namespace {

struct ColumnWords {
    const char* heading;
    const char* key;
};
// Looked up by the number of the BalanceColumn, so the entries must follow the order of that enum.
// A column added without an entry here would still compile, but leave null pointers.
constexpr std::array<ColumnWords, BalanceColumnCount> Words{{{"Land 20", "land20"},
                                                             {"Land 40", "land40"},
                                                             {"Land 64", "land64"},
                                                             {"Trees 20", "trees20"},
                                                             {"Wild men 20", "wildMen20"},
                                                             {"Walk to shaman", "walkToShaman"},
                                                             {"Straight to shaman", "straightToShaman"}}};

std::string Fixed(double value, int decimals)
{
    // Room for 63 characters and the closing null; snprintf cuts longer text short instead of
    // writing past the end.
    std::array<char, 64> text{};
    std::snprintf(text.data(), text.size(), "%.*f", decimals, value);
    return text.data();
}

std::string PadLeft(const std::string& text, std::size_t width)
{
    // The sizes are unsigned: without the comparison, text longer than the width would wrap round
    // to a huge number of spaces.
    return std::string(width > text.size() ? width - text.size() : 0, ' ') + text;
}

std::string PadRight(const std::string& text, std::size_t width)
{
    return text + std::string(width > text.size() ? width - text.size() : 0, ' ');
}

} // namespace

std::string PlayerName(std::uint8_t player)
{
    constexpr std::array<const char*, 4> names{"Blue", "Red", "Yellow", "Green"};
    // Any other number is spelled out, so 255 gives "Player 255".
    return player < names.size() ? names[player] : "Player " + std::to_string(player);
}

std::string ColumnHeading(BalanceColumn column)
{
    return Words[static_cast<std::size_t>(column)].heading;
}

std::string ColumnKey(BalanceColumn column)
{
    return Words[static_cast<std::size_t>(column)].key;
}

std::string ValueText(BalanceColumn column, const std::optional<double>& value)
{
    if (!value) {
        return "-";
    }
    // Straight distance is the one measure that can have a fraction; the others are counts or
    // steps.
    return Fixed(*value, column == BalanceColumn::StraightToShaman ? 1 : 0);
}

std::string SpreadText(const ColumnSpread& spread)
{
    // NotComparable leaves the switch for the return at the end, so a ratio of 1.5 reads "1.50"
    // and a missing comparison "-".
    switch (spread.Is) {
    case ColumnSpread::Kind::Ratio: return Fixed(spread.Ratio, 2);
    case ColumnSpread::Kind::Infinite: return "inf";
    case ColumnSpread::Kind::NotComparable: break;
    }
    return "-";
}

std::vector<std::string> BalanceLines(const BalanceReport& report)
{
    if (report.Players.empty()) {
        return {"No player has a shaman: there is nothing to compare."};
    }
    // The first two columns name the player and the shaman's cell.
    std::vector<std::vector<std::string>> rows;
    rows.push_back({"Player", "Shaman"});
    for (std::size_t column = 0; column < BalanceColumnCount; ++column) {
        rows.front().push_back(ColumnHeading(static_cast<BalanceColumn>(column)));
    }
    for (const PlayerBalance& player : report.Players) {
        std::vector<std::string> row{PlayerName(player.Player),
                                     std::to_string(player.Cell.x) + "," + std::to_string(player.Cell.y)};
        for (std::size_t column = 0; column < BalanceColumnCount; ++column) {
            row.push_back(ValueText(static_cast<BalanceColumn>(column), player.Values[column]));
        }
        rows.push_back(row);
    }
    // The empty second entry stands under the shaman's cell and keeps each spread below its own
    // column.
    std::vector<std::string> spreads{"Spread", ""};
    for (const ColumnSpread& spread : report.Spreads) {
        spreads.push_back(SpreadText(spread));
    }
    rows.push_back(spreads);

    // Sized from the heading row, so no row may have more entries than that: two for the player
    // and one per BalanceColumn.
    std::vector<std::size_t> widths(rows.front().size(), 0);
    for (const auto& row : rows) {
        for (std::size_t k = 0; k < row.size(); ++k) {
            widths[k] = std::max(widths[k], row[k].size());
        }
    }
    std::vector<std::string> lines;
    for (const auto& row : rows) {
        std::string line = PadRight(row[0], widths[0]);
        for (std::size_t k = 1; k < row.size(); ++k) {
            // The shaman's cell is aligned left like the name, the figures right. Under "Land 20",
            // if nothing in the column is wider than those 7 characters, 412 gets four spaces in
            // front, besides the two between columns.
            line += "  " + (k == 1 ? PadRight(row[k], widths[k]) : PadLeft(row[k], widths[k]));
        }
        while (!line.empty() && line.back() == ' ') {
            line.pop_back();
        }
        lines.push_back(line);
    }
    lines.push_back("Symmetry: " + SymmetryModeName(report.Symmetry));
    return lines;
}

} // namespace tervale::fairness
