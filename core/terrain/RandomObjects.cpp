#include "terrain/RandomObjects.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "shell/NumberText.h"
#include "terrain/LandscapeFilters.h"

namespace tervale::terrain {
namespace {

using level::HeightMap;

// Keeps 2x and 2y within a byte.
constexpr int GroupLimit = 127;
// Tries for a group's start and for each member's walk. A single land cell is
// found in about 16,000 tries, so only a level with almost no land gets near.
constexpr int MaxPlacementTries = 1'000'000;

constexpr std::uint8_t TreeClass = 5;
constexpr std::uint8_t WildManKind = 1;
constexpr std::uint8_t WildManClass = 1;
constexpr std::uint8_t ShamanKind = 7;
constexpr std::uint8_t ShamanClass = 1;
constexpr int PlayerTotal = 4;

bool IsLand(const HeightMap& map, int x, int y)
{
    return map.Heights(x, y) >= 1;
}

std::uint8_t Position(int cell)
{
    return static_cast<std::uint8_t>(2 * cell);
}

// A group may start on a land cell whose object lies in the source region.
bool CanStart(const HeightMap& map, const fairness::Symmetry& symmetry, int x, int y)
{
    return IsLand(map, x, y) && symmetry.PositionInSource(Position(x), Position(y));
}

bool HasLandForGroups(const HeightMap& map, const fairness::Symmetry& symmetry)
{
    for (int y = 1; y <= GroupLimit; ++y) {
        for (int x = 1; x <= GroupLimit; ++x) {
            if (CanStart(map, symmetry, x, y)) {
                return true;
            }
        }
    }
    return false;
}

// Finds a group's cells and hands each member's cell to place(x, y).
template <typename Place>
void PlaceGroup(const HeightMap& map, shell::RandomSource& random, const fairness::Symmetry& symmetry, Place place)
{
    int x = 0;
    int y = 0;
    bool started = false;
    for (int tries = 0; tries < MaxPlacementTries && !started; ++tries) {
        x = random.NextInt(GroupLimit) + 1;
        y = random.NextInt(GroupLimit) + 1;
        started = CanStart(map, symmetry, x, y);
    }
    if (!started) {
        return;
    }
    const int members = random.NextInt(8) + 2;
    for (int member = 1; member <= members; ++member) {
        bool found = false;
        for (int tries = 0; tries < MaxPlacementTries && !found; ++tries) {
            x = std::min(WrappedCoord(x + random.NextInt(5) - 2), GroupLimit);
            y = std::min(WrappedCoord(y + random.NextInt(5) - 2), GroupLimit);
            found = IsLand(map, x, y);
        }
        if (found) {
            place(x, y);
        }
    }
}

// The groups of phases 5 and 6, with the status text before each.
template <typename Place>
void PlaceGroups(const HeightMap& map, const fairness::Symmetry& symmetry, shell::Host& host, const std::string& status,
                 int count, Place place)
{
    // Without land no group can start; the status texts still show.
    const bool land = HasLandForGroups(map, symmetry);
    for (int i = 1; i <= count; ++i) {
        host.SetStatusText(status + std::to_string(i) + "/" + std::to_string(count) + ")");
        if (land) {
            place();
        }
    }
}

std::uint8_t HeldPosition(double position)
{
    return static_cast<std::uint8_t>(std::clamp(shell::RoundHalfEven(position), 0.0, 255.0));
}

struct ShamanCell {
    double x = 0;
    double y = 0;
};

// The distance from a player's shaman cell to a landmass centre, with no wrap;
// 1000 for a player without a shaman.
double ShamanDistance(const ShamanCell& shaman, const Landmass& landmass)
{
    if (shaman.x == 0 || shaman.y == 0) {
        return 1000;
    }
    const double dx = shaman.x - landmass.CentreX;
    const double dy = shaman.y - landmass.CentreY;
    return std::sqrt(dx * dx + dy * dy);
}

void PlaceShamanWithEscort(level::ObjectTable& objects, const Landmass& landmass, int player,
                           const fairness::Symmetry& symmetry)
{
    double x = 2 * landmass.CentreX;
    double y = 2 * landmass.CentreY;
    symmetry.HoldGroupInSource(x, y, 2);
    AddObject(objects, HeldPosition(x), HeldPosition(y), ShamanKind, ShamanClass, static_cast<std::uint8_t>(player));
    constexpr std::array<std::pair<int, int>, 6> escort{{{-2, -2}, {-2, 0}, {-2, 2}, {2, -2}, {2, 0}, {2, 2}}};
    for (const auto& [dx, dy] : escort) {
        AddObject(objects, HeldPosition(x + dx), HeldPosition(y + dy), WildManKind, WildManClass,
                  level::Player::Nature);
    }
}

} // namespace

void AddObject(level::ObjectTable& objects, std::uint8_t posX, std::uint8_t posY, std::uint8_t unitId1,
               std::uint8_t unitId2, std::uint8_t player)
{
    const int slot = objects.FirstFreeSlot();
    if (slot == 0) {
        return;
    }
    level::ObjectRecord& record = objects.Record(slot);
    record.PosX = posX;
    record.PosY = posY;
    record.UnitId1 = unitId1;
    record.UnitId2 = unitId2;
    record.Player = player;
}

void PlantForests(level::Level& level, shell::RandomSource& random, shell::Host& host, int forestCount,
                  const fairness::Symmetry& symmetry)
{
    PlaceGroups(level.Map, symmetry, host, "Phase 5: Planting Forests... (", forestCount, [&] {
        PlaceGroup(level.Map, random, symmetry, [&](int x, int y) {
            const auto kind = static_cast<std::uint8_t>(random.NextInt(6) + 1);
            AddObject(level.Objects, Position(x), Position(y), kind, TreeClass, level::Player::Nature);
        });
    });
}

void PlaceWildMen(level::Level& level, shell::RandomSource& random, shell::Host& host, int groupCount,
                  const fairness::Symmetry& symmetry)
{
    PlaceGroups(level.Map, symmetry, host, "Phase 6: Placing Wildmen... (", groupCount, [&] {
        PlaceGroup(level.Map, random, symmetry, [&](int x, int y) {
            AddObject(level.Objects, Position(x), Position(y), WildManKind, WildManClass, level::Player::Nature);
        });
    });
}

void PlaceShamans(level::ObjectTable& objects, shell::Host& host, std::vector<Landmass>& landmasses,
                  const std::array<bool, 4>& players, const fairness::Symmetry& symmetry)
{
    // One score per landmass position; removing a landmass does not move them.
    std::vector<std::int32_t> scores(landmasses.size(), 0);
    std::array<ShamanCell, PlayerTotal> shamans{};
    // Blue's turn fills the scores from the sizes. A symmetric level, whose
    // pairs may start with Yellow, fills them in the turn of the first player
    // placed instead.
    bool scored = false;
    for (int i = 1; i <= PlayerTotal; ++i) {
        shamans[static_cast<std::size_t>(i - 1)] = ShamanCell{};
        host.SetStatusText("Phase 7: Placing Shamans... (" + std::to_string(i) + "/4)");
        if (!players[static_cast<std::size_t>(i - 1)]) {
            continue;
        }
        std::int32_t best = 0;
        std::size_t chosen = landmasses.size(); // none
        for (std::size_t k = 0; k < landmasses.size(); ++k) {
            const Landmass& landmass = landmasses[k];
            std::int32_t& score = scores[k];
            if (symmetry.IsSymmetric() ? !scored : i == 1) {
                score = landmass.Size;
            } else {
                for (int p = 1; p <= i; ++p) {
                    const double d = ShamanDistance(shamans[static_cast<std::size_t>(p - 1)], landmass);
                    const double v = (landmass.Size / 10.0) * (d / 10.0);
                    if (v < score) {
                        score = static_cast<std::int32_t>(shell::RoundHalfEven(v));
                    }
                }
            }
            if (score > best) {
                best = score;
                chosen = k;
            }
        }
        if (chosen == landmasses.size()) {
            host.ShowMessage(NoLandForShamanMessage, "Tervale", shell::MessageButtons::Ok);
            return;
        }
        scored = true;
        const Landmass landmass = landmasses[chosen];
        shamans[static_cast<std::size_t>(i - 1)] = {landmass.CentreX, landmass.CentreY};
        PlaceShamanWithEscort(objects, landmass, i - 1, symmetry);
        landmasses.erase(landmasses.begin() + static_cast<std::ptrdiff_t>(chosen));
    }
}

} // namespace tervale::terrain
