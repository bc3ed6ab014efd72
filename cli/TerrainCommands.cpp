// filter and generate: the landscape filters and the random level generator on
// a level pair. LEVEL is a level's path without extension.
//
// Both draw the map picture off screen exactly as the editor does: a redraw
// gives every cell that turns to water a shade from the same random source as
// the terrain tools, so only with the same redraws does a seed give the level
// the editor would make.
#include <cctype>
#include <filesystem>
#include <iostream>
#include <memory>
#include <optional>

#include "CliHost.h"
#include "CliSession.h"
#include "Commands.h"
#include "fairness/Symmetry.h"
#include "level/LevelFiles.h"
#include "terrain/LandscapeFilters.h"
#include "terrain/RandomLevel.h"

namespace tervale::cli {
namespace {

struct FilterOptions {
    std::string level;
    std::string filter;
    std::optional<std::uint64_t> seed;
};

void RunFilter(const FilterOptions& options)
{
    Session session;
    HoldForSaving(session, options.level);
    LoadLevelOrFail(session, options.level, true);
    if (options.seed) {
        session.state.Random.Seed(*options.seed);
    } else {
        session.state.Random.SeedFromTimeOfDay();
    }
    CliHost host(session.state, session.image, false, true);
    if (options.filter == "clear") {
        terrain::mnuClear_Click(session.state, host);
    } else if (options.filter == "smooth") {
        terrain::mnuSmoothLS_Click(session.state, host);
    } else if (options.filter == "relief") {
        terrain::mnuMakeMoreRelief_Click(session.state, host);
    } else if (options.filter == "spread") {
        terrain::mnuSpread_Click(session.state, host);
    } else {
        terrain::mnuDeleteAllObjects_Click(session.state, host);
    }
    SaveLevelOrFail(session, options.level);
    std::cout << "Applied " << options.filter << " to " << options.level << '\n';
}

// The most of each thing generate makes, so that no count keeps a run going
// for more than about a second. An island or a low-land costs about half a
// millisecond (150 growth steps and a redraw), so those stop at the count
// beyond which the generator's window warns of a long run; a smoothing pass,
// a forest or a wild-men group costs a tenth of that or less.
constexpr int MaxLandmasses = terrain::LongRunCount;
constexpr int MaxGenerateCount = 10000;

struct GenerateOptions {
    std::string level;
    std::optional<std::uint64_t> seed;
    // The counts the generator's window takes. Unlike the window, which reads
    // the number its text begins with, the command line takes whole numbers
    // only; the passes may be fractional, as in the window ("2.5" runs 2).
    int islands = 15;
    int lands = 15;
    double filters = 5;
    int forests = 15;
    int wildMen = 15;
    bool keepOld = false;
    bool noShamans = false;
    std::string players = "BRYG";
    std::string symmetry = "none";
};

std::array<bool, 4> PlayersFromLetters(const std::string& letters)
{
    constexpr std::string_view names = "BRYG";
    std::array<bool, 4> players{};
    for (const char letter : letters) {
        const auto index = names.find(static_cast<char>(std::toupper(static_cast<unsigned char>(letter))));
        if (index == std::string_view::npos) {
            FailUsage("--players takes the letters B, R, Y and G (blue, red, yellow, green), not '" +
                      std::string(1, letter) + "'");
        }
        players[index] = true;
    }
    return players;
}

void RunGenerate(const GenerateOptions& options)
{
    terrain::RandomLevelInputs inputs;
    inputs.Islands = options.islands;
    inputs.Lands = options.lands;
    inputs.Filters = options.filters;
    inputs.Forests = options.forests;
    inputs.WildMen = options.wildMen;
    inputs.DeleteOld = !options.keepOld;
    inputs.PlaceShamen = !options.noShamans;
    inputs.Players = PlayersFromLetters(options.players);
    inputs.Symmetry = *fairness::SymmetryModeFromName(options.symmetry);
    // A seed from the clock is shown before the work, so that even a run
    // that goes wrong can be made again.
    const std::uint64_t seed = options.seed.value_or(shell::RandomSource::ClockSeed());
    if (!options.seed) {
        std::cerr << "Seed: " << seed << '\n' << std::flush;
    }

    Session session;
    HoldForSaving(session, options.level);
    const bool existed = LevelExists(options.level);
    if (existed) {
        LoadLevelOrFail(session, options.level, true);
    } else {
        // A new level starts empty and fully drawn, like an opened empty pair.
        session.state.Level.CurrentLevelPath = options.level;
        CliHost host(session.state, session.image, false, true);
        session.state.Map.Cache.InvalidateAll();
        host.RedrawMap();
    }
    CliHost host(session.state, session.image, true, true);
    terrain::RandomLevel(session.state, host).Run(inputs, seed);
    SaveLevelOrFail(session, options.level);
    for (const std::string& message : host.Messages()) {
        std::cerr << message << '\n';
    }
    std::cout << (existed ? "Wrote a random level over " : "Wrote the new random level ") << options.level << '\n';
}

} // namespace

void AddTerrainCommands(CLI::App& app)
{
    auto filterOptions = std::make_shared<FilterOptions>();
    auto* filter = app.add_subcommand("filter", "Run a landscape filter on a level and save it");
    AddLevelArgument(*filter, filterOptions->level);
    filter->add_option("FILTER", filterOptions->filter, "clear, smooth, relief, spread or delete-objects")
        ->required()
        ->check(CLI::IsMember({"clear", "smooth", "relief", "spread", "delete-objects"}));
    filter->add_option("--seed", filterOptions->seed, "Seed of the random source (default: the time of day)")
        ->transform(SeedCheck());
    filter->callback([filterOptions] { RunFilter(*filterOptions); });

    auto options = std::make_shared<GenerateOptions>();
    auto* generate = app.add_subcommand(
        "generate", "Make a random level, showing each phase, and save it (a missing pair is created)");
    AddLevelArgument(*generate, options->level);
    generate->add_option("--seed", options->seed, "Seed of the random source (default: the time of day)")
        ->transform(SeedCheck());
    generate->add_option("--islands", options->islands, "Number of islands")
        ->transform(WholeNumber(0, MaxLandmasses))
        ->capture_default_str();
    generate->add_option("--lands", options->lands, "Number of low-lands")
        ->transform(WholeNumber(0, MaxLandmasses))
        ->capture_default_str();
    generate->add_option("--filters", options->filters, "Number of smoothing passes")
        ->transform(FiniteNumber(0, MaxGenerateCount))
        ->capture_default_str();
    generate->add_option("--forests", options->forests, "Number of forests")
        ->transform(WholeNumber(0, MaxGenerateCount))
        ->capture_default_str();
    generate->add_option("--wildmen", options->wildMen, "Number of wild-man groups")
        ->transform(WholeNumber(0, MaxGenerateCount))
        ->capture_default_str();
    generate->add_flag("--keep-old", options->keepOld, "Build on the old terrain and objects instead of wiping them");
    generate->add_flag("--no-shamans", options->noShamans, "Place no shamans");
    generate->add_option("--players", options->players, "Players who get a shaman: letters of B, R, Y, G")
        ->capture_default_str();
    generate
        ->add_option("--symmetry", options->symmetry,
                     "Make the level symmetric: none, mirror-x, mirror-y, point or quad (in the two-fold modes "
                     "Blue pairs with Red and Yellow with Green; quad places all four)")
        ->capture_default_str()
        ->check(CLI::IsMember({"none", "mirror-x", "mirror-y", "point", "quad"}));
    generate->callback([options] { RunGenerate(*options); });
}

} // namespace tervale::cli
