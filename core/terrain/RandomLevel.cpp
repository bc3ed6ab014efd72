#include "terrain/RandomLevel.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <limits>

#include "fairness/Symmetrize.h"
#include "shell/NumberText.h"
#include "terrain/LandscapeFilters.h"

namespace tervale::terrain {
namespace {

using level::HeightMap;
constexpr int Size = HeightMap::Size;

constexpr int IslandSteps = 150;
constexpr std::int16_t IslandCeiling = 512; // raised from at most this, so islands end at 513
constexpr int LandSteps = 400;
constexpr int LandCeiling = 720;

// Thrown between two steps of a run the user stopped; Run catches it.
struct RunStopped {};

// A cell of a landmass being grown.
struct Cell {
    std::int16_t x;
    std::int16_t y;
};

// Draws r and tells whether Int(r × 15) = 0: one chance in 15 that a cell
// buds. That is r < 1/15, and for a float r that is r < BudLimit, the float
// nearest to 1/15, which lies just above it. The growth loops wait on this
// test, so it is made on the drawn bits rather than through the whole number.
constexpr float BudLimit = static_cast<float>(1.0 / 15.0);
static_assert(static_cast<double>(BudLimit) > 1.0 / 15.0 && static_cast<double>(BudLimit) - 0x1p-27 < 1.0 / 15.0,
              "no float lies between 1/15 and BudLimit");

bool Buds(shell::RandomSource& random)
{
    return random.NextBelow(BudLimit);
}

std::string Progress(int i, int count)
{
    return std::to_string(i) + "/" + std::to_string(count);
}

// Which cells a low-land's list holds, so a bud is checked at once instead of
// against the whole list.
class CellSet {
public:
    void Clear(const std::vector<Cell>& listed)
    {
        for (const Cell& cell : listed) {
            m_listed[HeightMap::Index(cell.x, cell.y)] = false;
        }
    }
    // Adds the cell; false when it was listed already.
    bool Insert(int x, int y)
    {
        const bool fresh = !m_listed[HeightMap::Index(x, y)];
        m_listed[HeightMap::Index(x, y)] = true;
        return fresh;
    }

private:
    std::array<bool, HeightMap::CellCount> m_listed{};
};

// Applies t raises to each cell and clears the counts. One raise is
// h = min(h, 512) + 1, so t of them give min(min(h, 512) + t, 513). Returns the
// number of cells written.
std::uint64_t RaiseIsland(HeightMap& map, std::vector<std::int32_t>& raises)
{
    std::uint64_t written = 0;
    std::int16_t* heights = map.Cells().data();
    for (std::size_t i = 0; i < HeightMap::CellCount; ++i) {
        if (raises[i] != 0) {
            const int raised = std::min<int>(heights[i], IslandCeiling) + raises[i];
            heights[i] = static_cast<std::int16_t>(std::min(raised, IslandCeiling + 1));
            raises[i] = 0;
            ++written;
        }
    }
    return written;
}

} // namespace

int CountFromText(std::string_view text)
{
    constexpr double low = std::numeric_limits<std::int32_t>::min();
    constexpr double high = std::numeric_limits<std::int32_t>::max();
    return static_cast<int>(std::clamp(shell::RoundHalfEven(shell::LeadingNumber(text)), low, high));
}

SeedText ReadSeedText(std::string_view text)
{
    const auto first = text.find_first_not_of(" \t");
    if (first == std::string_view::npos) {
        return {};
    }
    const std::string_view digits = text.substr(first, text.find_last_not_of(" \t") + 1 - first);
    std::uint64_t seed = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), seed);
    if (error != std::errc{} || end != digits.data() + digits.size() ||
        !std::isdigit(static_cast<unsigned char>(digits.front()))) {
        return {false, std::nullopt};
    }
    return {true, seed};
}

double FilterCountFromText(std::string_view text)
{
    return shell::LeadingNumber(text);
}

std::string StatusNumber(double value)
{
    std::array<char, 400> buffer{};
    const auto result = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value, std::chars_format::fixed);
    return std::string(buffer.data(), result.ptr);
}

bool IsLongRun(const RandomLevelInputs& inputs)
{
    return std::max({inputs.Islands, inputs.Lands, inputs.Forests, inputs.WildMen}) > LongRunCount;
}

std::string RunSummary(const RandomLevelInputs& inputs, std::optional<std::uint64_t> seed)
{
    std::string extra;
    if (seed) {
        extra += ", seed " + std::to_string(*seed);
    }
    if (inputs.Symmetry != fairness::SymmetryMode::None) {
        extra += ", symmetry " + fairness::SymmetryModeName(inputs.Symmetry);
    }
    return "Created a random map: " + std::to_string(std::max(inputs.Islands, 0)) + " islands, " +
           std::to_string(std::max(inputs.Lands, 0)) + " low-lands, " +
           StatusNumber(std::max(std::floor(inputs.Filters), 0.0)) + " land filters, " +
           std::to_string(std::max(inputs.Forests, 0)) + " forests, " + std::to_string(std::max(inputs.WildMen, 0)) +
           " wildmen-groups" + extra;
}

bool RandomLevel::Run(const RandomLevelInputs& inputs, std::optional<std::uint64_t> seed)
{
    m_seed = seed ? *seed : shell::RandomSource::ClockSeed();
    m_state.Random.Seed(m_seed);
    // What a stopped run puts back; a copy of under 100 KB beside a run of milliseconds at least.
    const level::Level before = m_state.Level;
    const int selected = m_state.Map.SelectedObject;
    const int hovered = m_state.Map.HoverObject;
    m_host.OfferStop(true);
    try {
        Phases(inputs);
        m_host.OfferStop(false);
    } catch (const RunStopped&) {
        m_host.OfferStop(false);
        m_state.Level = before;
        m_state.Map.SelectedObject = selected;
        m_state.Map.HoverObject = hovered;
        m_state.Map.Cache.InvalidateAll();
        m_host.RedrawMap();
        m_host.SetStatusText("Stopped: the level is as it was before the random map was started");
        return false;
    }
    return true;
}

void RandomLevel::Phases(const RandomLevelInputs& inputs)
{
    SetSymmetry(inputs.Symmetry);
    WaitAndCheck(); // the window has just been minimised
    DeleteOldMap(inputs.DeleteOld);
    CreateIslands(inputs.Islands);
    CreateLowLands(inputs.Lands);
    FilterLandscape(inputs.Filters);
    CheckStop();
    PlantForests(m_state.Level, m_state.Random, m_host, inputs.Forests, m_symmetry);
    CheckStop();
    PlaceWildMen(m_state.Level, m_state.Random, m_host, inputs.WildMen, m_symmetry);
    CheckStop();
    mnuSpread_Click(m_state, m_host);
    RedrawAndWait();
    if (inputs.PlaceShamen) {
        PlaceShamans(m_state.Level.Objects, m_host, m_landmasses, m_symmetry.PlayersToPlace(inputs.Players),
                     m_symmetry);
    }
    if (m_symmetry.IsSymmetric()) {
        ApplySymmetry();
    }
    m_host.DoEvents();
    m_host.RedrawMap();
}

void RandomLevel::DeleteOldMap(bool deleteOld)
{
    m_host.SetStatusText("Phase 1: Delete Old Map");
    if (deleteOld) {
        m_state.Level.Map.Fill(0);
        m_heightWrites += HeightMap::CellCount;
        mnuDeleteAllObjects_Click(m_state, m_host);
    }
    m_landmasses.clear();
}

void RandomLevel::CreateIslands(int count)
{
    HeightMap& map = m_state.Level.Map;
    shell::RandomSource& random = m_state.Random;
    std::vector<Cell> cells;
    // Heights do not steer an island's growth, so its raises are counted per
    // cell during the steps and applied once at the end: an entry listed
    // before step s raises its cell in steps s..150.
    std::vector<std::int32_t> raises(HeightMap::CellCount, 0);
    for (int i = 1; i <= count; ++i) {
        cells.clear();
        const auto [seedX, seedY] = DrawSeedCell();
        cells.push_back({static_cast<std::int16_t>(seedX), static_cast<std::int16_t>(seedY)});
        raises[HeightMap::Index(seedX, seedY)] += IslandSteps;
        m_host.SetStatusText("Phase 2: Creating Island: " + Progress(i, count));
        for (int step = 1; step <= IslandSteps; ++step) {
            const std::size_t n = cells.size();
            for (std::size_t k = 0; k < n; ++k) {
                if (Buds(random)) {
                    const Cell cell = cells[k];
                    const int x = WrappedCoord(cell.x + random.NextInt(7) - 3);
                    const int y = WrappedCoord(cell.y + random.NextInt(7) - 3);
                    cells.push_back({static_cast<std::int16_t>(x), static_cast<std::int16_t>(y)});
                    raises[HeightMap::Index(x, y)] += IslandSteps - step;
                }
            }
        }
        m_heightWrites += RaiseIsland(map, raises);
        RedrawAndWait();
        m_landmasses.push_back(
            {static_cast<double>(seedX), static_cast<double>(seedY), static_cast<std::int32_t>(cells.size())});
    }
}

void RandomLevel::CreateLowLands(int count)
{
    HeightMap& map = m_state.Level.Map;
    shell::RandomSource& random = m_state.Random;
    std::vector<Cell> cells;
    CellSet listed;
    for (int i = 1; i <= count; ++i) {
        listed.Clear(cells);
        cells.clear();
        const auto [seedX, seedY] = DrawSeedCell();
        const auto base = static_cast<std::int16_t>(random.NextInt(1024));
        map.Heights(seedX, seedY) = base;
        ++m_heightWrites;
        cells.push_back({static_cast<std::int16_t>(seedX), static_cast<std::int16_t>(seedY)});
        listed.Insert(seedX, seedY);
        m_host.SetStatusText("Phase 3: Creating Land " + Progress(i, count));
        for (int step = 0; step < LandSteps; ++step) {
            const std::size_t n = cells.size();
            m_heightWrites += n;
            for (std::size_t k = 0; k < n; ++k) {
                const Cell cell = cells[k];
                std::int16_t& h = map.Heights(cell.x, cell.y);
                h = static_cast<std::int16_t>(std::clamp(h + random.NextInt(3) - 1, 0, LandCeiling));
                if (Buds(random)) {
                    const int x = WrappedCoord(cell.x + random.NextInt(3) - 1);
                    const int y = WrappedCoord(cell.y + random.NextInt(3) - 1);
                    if (listed.Insert(x, y)) {
                        cells.push_back({static_cast<std::int16_t>(x), static_cast<std::int16_t>(y)});
                        map.Heights(x, y) = base;
                        ++m_heightWrites;
                    }
                }
            }
        }
        RedrawAndWait();
        m_landmasses.push_back(
            {static_cast<double>(seedX), static_cast<double>(seedY), static_cast<std::int32_t>(cells.size())});
    }
}

void RandomLevel::FilterLandscape(double passes)
{
    for (std::int64_t i = 1; static_cast<double>(i) <= passes; ++i) {
        m_host.SetStatusText("Phase 4: Filtering... (" + std::to_string(i) + "/" + StatusNumber(passes) + ")");
        SmoothPass(m_state.Level.Map);
        m_heightWrites += HeightMap::CellCount;
        RedrawAndWait();
    }
}

std::pair<int, int> RandomLevel::DrawSeedCell()
{
    // Without symmetry every cell lies in the source region: one x, one y.
    for (;;) {
        const int x = m_state.Random.NextInt(Size) + 1;
        const int y = m_state.Random.NextInt(Size) + 1;
        if (m_symmetry.CellInSource(x, y)) {
            return {x, y};
        }
    }
}

void RandomLevel::ApplySymmetry()
{
    m_host.SetStatusText("Symmetry: " + fairness::SymmetryModeName(m_symmetry.Mode()));
    // Nature may give way to the images; the players' objects may not.
    const fairness::SymmetrizeResult result =
        fairness::Symmetrize(m_state.Level, m_symmetry.Mode(), fairness::ObjectOverflow::DropNature);
    if (!result.Done) {
        m_host.ShowMessage(result.Message, "Tervale", shell::MessageButtons::Ok);
    }
    for (int* slot : {&m_state.Map.SelectedObject, &m_state.Map.HoverObject}) {
        if (*slot >= 1 && *slot <= level::ObjectTable::SlotCount && m_state.Level.Objects.Record(*slot).IsFree()) {
            *slot = 0;
        }
    }
    m_state.Map.Cache.InvalidateAll();
}

void RandomLevel::WaitAndCheck()
{
    m_host.DoEvents();
    CheckStop();
}

void RandomLevel::CheckStop()
{
    if (m_host.StopRequested()) {
        throw RunStopped{};
    }
}

void RandomLevel::RedrawAndWait()
{
    m_host.RedrawMap();
    WaitAndCheck();
}

} // namespace tervale::terrain
