#pragma once

#include <optional>
#include <string>
#include <vector>

#include "fairness/BalanceReport.h"

namespace tervale::fairness {

// The words of the balance report, shared by tervale-cli and the editor's
// window, so both show the same table.

// "Blue", "Red", "Yellow" or "Green".
std::string PlayerName(std::uint8_t player);
// The column's heading in the table, such as "Land 20".
std::string ColumnHeading(BalanceColumn column);
// The column's key in JSON, such as "land20".
std::string ColumnKey(BalanceColumn column);
// A value as the table shows it: whole numbers for counts and steps, one
// decimal for straight distances, "-" for none.
std::string ValueText(BalanceColumn column, const std::optional<double>& value);
// A spread as the table shows it: "1.00", "inf" or "-".
std::string SpreadText(const ColumnSpread& spread);

// The whole report as lines of text: a row per player, the spreads below, and
// a line naming the symmetry found.
std::vector<std::string> BalanceLines(const BalanceReport& report);

} // namespace tervale::fairness
