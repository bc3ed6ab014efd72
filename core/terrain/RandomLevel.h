#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "fairness/Symmetry.h"
#include "shell/Host.h"
#include "shell/ProgramState.h"
#include "terrain/RandomObjects.h"

namespace tervale::terrain {

// What the user sets for a random level. A count of 0 or less skips its phase.
struct RandomLevelInputs {
    int Islands = 15;
    int Lands = 15;     // low-lands
    double Filters = 5; // smoothing passes; passes 1, 2, … while not above it
    int Forests = 15;
    int WildMen = 15; // wild-man groups
    bool DeleteOld = true;
    bool PlaceShamen = true;
    std::array<bool, 4> Players{true, true, true, true}; // blue, red, yellow, green
    // A symmetric mode grows the level in the source region and then makes it
    // symmetric; None leaves every draw as it always was.
    fairness::SymmetryMode Symmetry = fairness::SymmetryMode::None;
};

// A count as the generator's window reads it: the number the text begins with
// (0 when none), rounded halves to even and held within 32 bits.
int CountFromText(std::string_view text);
// A filter pass count: the number the text begins with, not rounded.
double FilterCountFromText(std::string_view text);

// The seed box's text: blank asks for a seed drawn from the clock; otherwise
// decimal digits of a number 0..18446744073709551615, blanks around them
// allowed. Anything else is not a seed.
struct SeedText {
    bool Valid = true;
    std::optional<std::uint64_t> Seed; // none: draw one from the clock
};
SeedText ReadSeedText(std::string_view text);
inline constexpr char BadSeedMessage[] =
    "The seed must be a whole number from 0 to 18446744073709551615, or empty for a new seed each time.";

// A number in a status text, in its shortest plain decimal form (3, 2.5).
std::string StatusNumber(double value);

// Counts far above the defaults make a run that can take minutes: the window
// asks LongRunQuestion first when any of the four counts is above LongRunCount.
inline constexpr int LongRunCount = 1000;
inline constexpr char LongRunQuestion[] = "This may take a long time. Go on?";
bool IsLongRun(const RandomLevelInputs& inputs);
// What a finished run made, for the status bar: the counts, then the seed
// when given and the symmetry when there is one.
std::string RunSummary(const RandomLevelInputs& inputs, std::optional<std::uint64_t> seed = std::nullopt);

// The random level generator. It builds a level in place in seven phases,
// shown in the status bar, and redraws the map after every island, low-land
// and filter pass so the user watches it grow. Every random number, the
// redraws' water shades among them, comes from the program's random source,
// which Run seeds first.
class RandomLevel {
public:
    RandomLevel(shell::ProgramState& state, shell::Host& host) : m_state(state), m_host(host) {}

    // The whole run: the random source seeded with the seed given, or with
    // one drawn from the clock, then phases 1 to 7, with a symmetric mode the
    // status "Symmetry: MODE" and the level made symmetric, then a last
    // redraw. After every step that lets events run, the run asks the host
    // whether to stop; when told to, it puts the level (and the selection)
    // back exactly as it was before the run, redraws and returns false.
    bool Run(const RandomLevelInputs& inputs, std::optional<std::uint64_t> seed = std::nullopt);
    // The seed of the last run, given or drawn: the same seed and inputs make
    // the same level again.
    std::uint64_t Seed() const { return m_seed; }

    // Phase 1: with deleteOld, every height 0 and the object table emptied,
    // then the whole map redrawn. Starts an empty landmass list either way.
    void DeleteOldMap(bool deleteOld);
    // With a symmetric mode, the seed cells of islands and low-lands are drawn
    // again until they lie in the source region.
    void SetSymmetry(fairness::SymmetryMode mode) { m_symmetry = fairness::Symmetry(mode); }
    // Phase 2: islands grown by budding over 150 steps. Each entry of the
    // island's cell list raises its cell by one per step (from at most 512)
    // and buds in one case of 15 to a cell −3..+3 away each way; a cell may be
    // listed more than once.
    void CreateIslands(int count);
    // Phase 3: low-lands grown over 400 steps from a base height 0..1023. Each
    // listed cell steps −1, 0 or +1 (held in 0..720) and buds in one case of 15
    // to a neighbour not yet listed, which gets the base height.
    void CreateLowLands(int count);
    // Phase 4: smoothing passes 1, 2, … while not above the count.
    void FilterLandscape(double passes);

    // Islands then low-lands in creation order; phase 7 removes the chosen ones.
    const std::vector<Landmass>& Landmasses() const { return m_landmasses; }
    // Heights written by phases 1 to 4, for measuring the run against its floor.
    std::uint64_t HeightWrites() const { return m_heightWrites; }

private:
    void Phases(const RandomLevelInputs& inputs);
    // Lets events run, then ends the run when the user asked to stop it.
    void WaitAndCheck();
    void CheckStop();
    void RedrawAndWait();
    // A seed cell of an island or low-land, drawn again until in the source region.
    std::pair<int, int> DrawSeedCell();
    // Makes the level symmetric; objects that no longer exist are no longer selected.
    void ApplySymmetry();

    shell::ProgramState& m_state;
    shell::Host& m_host;
    std::vector<Landmass> m_landmasses;
    std::uint64_t m_heightWrites = 0;
    std::uint64_t m_seed = 0;
    fairness::Symmetry m_symmetry;
};

} // namespace tervale::terrain
