// symmetrize and balance: making a level symmetric, and measuring how fair it
// is. LEVEL is a level's path without extension.
#include <iostream>
#include <memory>

#include "CliHost.h"
#include "CliSession.h"
#include "Commands.h"
#include "TerminalText.h"
#include "fairness/BalanceReport.h"
#include "fairness/BalanceTable.h"
#include "fairness/Symmetrize.h"

namespace tervale::cli {
namespace {

struct SymmetrizeOptions {
    std::string level;
    std::string mode;
};

// The steps depend on their order: lock, load, change, redraw, save. A failure before the last
// step ends the command with the level's files still unchanged by it.
void RunSymmetrize(const SymmetrizeOptions& options)
{
    Session session;
    // The lock lives in the local session, so it is held until this function ends, past the save.
    HoldForSaving(session, options.level);
    LoadLevelOrFail(session, options.level, true);
    // The result of SymmetryModeFromName is dereferenced without a test because IsMember in
    // AddFairnessCommands lets through just four names; a name added there must be known to that
    // function too.
    const fairness::SymmetrizeResult result =
        fairness::Symmetrize(session.state.Level, *fairness::SymmetryModeFromName(options.mode));
    if (!result.Done) {
        Fail(result.Message);
    }
    // Drawn anew before the save, as the editor would show the changed level.
    session.state.Map.Cache.InvalidateAll();
    // The host used for loading is gone by now, so a new one is made on the same state and
    // picture. Its last argument must be true, or RedrawMap would do nothing.
    CliHost(session.state, session.image, false, true).RedrawMap();
    SaveLevelOrFail(session, options.level);
    std::cout << result.Message << '\n';
}

struct BalanceOptions {
    std::string level;
    bool json = false;
};

// A spread of another kind than Ratio has no number to give and becomes null.
nlohmann::ordered_json SpreadJson(const fairness::ColumnSpread& spread)
{
    if (spread.Is == fairness::ColumnSpread::Kind::Ratio) {
        return spread.Ratio;
    }
    return nullptr;
}

nlohmann::ordered_json BalanceJson(const fairness::BalanceReport& report)
{
    nlohmann::ordered_json document;
    document["symmetry"] = fairness::SymmetryModeName(report.Symmetry);
    document["players"] = nlohmann::ordered_json::array();
    for (const fairness::PlayerBalance& player : report.Players) {
        nlohmann::ordered_json entry;
        entry["player"] = fairness::PlayerName(player.Player);
        entry["slot"] = player.Slot;
        // Two numbers in braces make a JSON array, so the cell prints as [x, y].
        entry["cell"] = {player.Cell.x, player.Cell.y};
        // The same index picks the key here, the player's value and, further down, the column's
        // spread, so all of them must keep the order of BalanceColumn.
        for (std::size_t column = 0; column < fairness::BalanceColumnCount; ++column) {
            const auto key = fairness::ColumnKey(static_cast<fairness::BalanceColumn>(column));
            const auto& value = player.Values[column];
            // A value that could not be given stays in the entry as null, so each player has the
            // same keys.
            if (!value) {
                entry[key] = nullptr;
            } else if (column == static_cast<std::size_t>(fairness::BalanceColumn::StraightToShaman)) {
                // The straight distance keeps its fraction, unlike the other columns.
                entry[key] = *value;
            } else {
                // The cast makes the JSON number whole, so a floating-point 12.0 prints as 12.
                entry[key] = static_cast<long long>(*value);
            }
        }
        document["players"].push_back(entry);
    }
    nlohmann::ordered_json spreads;
    for (std::size_t column = 0; column < fairness::BalanceColumnCount; ++column) {
        spreads[fairness::ColumnKey(static_cast<fairness::BalanceColumn>(column))] = SpreadJson(report.Spreads[column]);
    }
    document["spreads"] = spreads;
    return document;
}

void RunBalance(const BalanceOptions& options)
{
    Session session;
    // Nothing is drawn or saved here, so the load needs neither the picture nor HoldForSaving.
    LoadLevelOrFail(session, options.level, false);
    const fairness::BalanceReport report = fairness::MeasureBalance(session.state.Level);
    if (options.json) {
        std::cout << JsonText(BalanceJson(report));
        return;
    }
    for (const std::string& line : fairness::BalanceLines(report)) {
        std::cout << line << '\n';
    }
}

} // namespace

void AddFairnessCommands(CLI::App& app)
{
    // Held by the callback, which runs during parsing when this function is long done; the same
    // goes for balanceOptions.
    auto symmetrizeOptions = std::make_shared<SymmetrizeOptions>();
    auto* symmetrize = app.add_subcommand(
        "symmetrize", "Make a level symmetric: the source region stays, the rest becomes its image; save it");
    AddLevelArgument(*symmetrize, symmetrizeOptions->level);
    symmetrize->add_option("MODE", symmetrizeOptions->mode, "mirror-x, mirror-y, point or quad")
        ->required()
        ->check(CLI::IsMember({"mirror-x", "mirror-y", "point", "quad"}));
    symmetrize->callback([symmetrizeOptions] { RunSymmetrize(*symmetrizeOptions); });

    auto balanceOptions = std::make_shared<BalanceOptions>();
    auto* balance = app.add_subcommand(
        "balance", "Compare the players' starts: land, trees and wild men near each shaman, distances between them");
    AddLevelArgument(*balance, balanceOptions->level);
    balance->add_flag("--json", balanceOptions->json, "Print JSON");
    balance->callback([balanceOptions] { RunBalance(*balanceOptions); });
}

} // namespace tervale::cli
