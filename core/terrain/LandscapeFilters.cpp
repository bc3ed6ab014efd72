#include "terrain/LandscapeFilters.h"

#include "mapview/MapEditing.h"

#include <algorithm>
#include <cstdint>
#include <string>

namespace tervale::terrain {
namespace {

using level::HeightMap;
constexpr int Size = HeightMap::Size;

// How often one object may land in water before the spread gives up on it and
// leaves it as it was. A single land cell is hit about once in 16,000 tries,
// so only a level with almost no land comes near it.
constexpr int MaxSpreadTries = 1'000'000;

bool IsNeutralObject(const level::ObjectRecord& record)
{
    return record.UnitId1 != 0 && record.UnitId2 != 0 && record.Player > level::Player::Green;
}

bool HasCellAboveOrBelowZero(const HeightMap& map)
{
    return std::any_of(map.Cells().begin(), map.Cells().end(), [](std::int16_t h) { return h != 0; });
}

// Places one neutral object; false when it found no land within the bound.
bool SpreadObject(level::ObjectRecord& record, const HeightMap& map, shell::RandomSource& random)
{
    for (int tries = 0; tries < MaxSpreadTries; ++tries) {
        record.PosX = static_cast<std::uint8_t>(random.NextInt(255) + 1);
        record.PosY = static_cast<std::uint8_t>(random.NextInt(255) + 1);
        if (map.Heights(record.PosX / 2 + 1, record.PosY / 2 + 1) != 0) {
            return true;
        }
        // In water: it becomes a tree or a wild man and is placed again.
        const int kind = random.NextInt(9) + 1;
        const bool tree = kind <= 6;
        record.UnitId1 = static_cast<std::uint8_t>(tree ? kind : 1);
        record.UnitId2 = static_cast<std::uint8_t>(tree ? 5 : 1);
        record.Player = level::Player::Nature;
    }
    return false;
}

void RedrawWholeMap(shell::ProgramState& state, shell::Host& host)
{
    state.Map.Cache.InvalidateAll();
    host.RedrawMap();
}

} // namespace

void SmoothPass(HeightMap& map)
{
    std::int16_t* cells = map.Cells().data();
    const auto row = [](int y) { return static_cast<std::size_t>(y - 1) * Size; };
    for (int x = 1; x <= Size; ++x) {
        const std::int16_t* left = cells + (WrappedCoord(x - 1) - 1);
        const std::int16_t* right = cells + (WrappedCoord(x + 1) - 1);
        std::int16_t* column = cells + (x - 1);
        // h(x, y − 1): before the first row the last one, not yet visited;
        // after it the height just written, kept at hand.
        int above = column[row(Size)];
        for (int y = 1; y <= Size; ++y) {
            const std::size_t here = row(y);
            const std::size_t up = row(WrappedCoord(y - 1));
            const std::size_t down = row(WrappedCoord(y + 1));
            // The sum of 19 heights of 0..1024 fits 16 bits; it is formed wider
            // so that heights left out of range before a clamp cannot overflow.
            const int sum =
                above + 2 * left[up] + 2 * right[here] + 11 * column[here] + left[down] + column[down] + right[down];
            above = sum / 19;
            column[here] = static_cast<std::int16_t>(above);
        }
    }
}

void MakeMoreRelief(HeightMap& map, shell::RandomSource& random)
{
    for (int x = 1; x <= Size; ++x) {
        for (int y = 1; y <= Size; ++y) {
            std::int16_t& h = map.Heights(x, y);
            if (h > 0) {
                const int raised = random.NextInt(41) - 20 + h;
                h = static_cast<std::int16_t>(std::clamp<int>(raised, HeightMap::MinHeight, HeightMap::MaxHeight));
            }
        }
    }
}

void NatureSpread(level::Level& level, shell::RandomSource& random)
{
    // Without any land no object could ever be placed; they all stay as they are.
    if (!HasCellAboveOrBelowZero(level.Map)) {
        return;
    }
    for (level::ObjectRecord& record : level.Objects) {
        if (!IsNeutralObject(record)) {
            continue;
        }
        const level::ObjectRecord before = record;
        if (!SpreadObject(record, level.Map, random)) {
            record = before;
        }
    }
}

void DeleteAllObjects(level::ObjectTable& objects)
{
    for (level::ObjectRecord& record : objects) {
        const std::uint8_t field7 = record.Field7;
        record = level::ObjectRecord{};
        record.Field7 = field7;
    }
}

std::string mnuClear_Click(shell::ProgramState& state, shell::Host& host)
{
    state.Level.Map.Fill(0);
    RedrawWholeMap(state, host);
    return "Cleared the map: every height is 0";
}

std::string mnuSmoothLS_Click(shell::ProgramState& state, shell::Host& host)
{
    SmoothPass(state.Level.Map);
    host.RedrawMap();
    return "Smoothed the landscape";
}

std::string mnuMakeMoreRelief_Click(shell::ProgramState& state, shell::Host& host)
{
    MakeMoreRelief(state.Level.Map, state.Random);
    host.RedrawMap();
    return "Made more relief";
}

std::string mnuSpread_Click(shell::ProgramState& state, shell::Host& host)
{
    // Every neutral object may move: the land under its old marker is painted anew.
    for (const level::ObjectRecord& record : state.Level.Objects) {
        if (IsNeutralObject(record)) {
            mapview::InvalidateMarker(state.Map.Cache, record.PosX, record.PosY);
        }
    }
    NatureSpread(state.Level, state.Random);
    host.RedrawMap();
    const auto spread = std::count_if(state.Level.Objects.begin(), state.Level.Objects.end(), IsNeutralObject);
    return "Spread nature: " + std::to_string(spread) + " trees and wild men placed anew";
}

std::string mnuDeleteAllObjects_Click(shell::ProgramState& state, shell::Host& host)
{
    const auto used = std::count_if(state.Level.Objects.begin(), state.Level.Objects.end(),
                                    [](const level::ObjectRecord& record) { return !record.IsFree(); });
    DeleteAllObjects(state.Level.Objects);
    state.Map.SelectedObject = 0;
    state.Map.SelectedObjects.Clear();
    state.Map.HoverObject = 0;
    RedrawWholeMap(state, host);
    return "Deleted all objects (" + std::to_string(used) + ")";
}

} // namespace tervale::terrain
