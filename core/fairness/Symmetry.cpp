/*
 * Works out where the turns of a symmetry carry cells, object positions and owners, and which
 * cells and positions form the source region. Cells and positions go through the same Image
 * template and differ only in the mirror sum they pass. The player functions build on OwnerImage
 * and Turns, so owners and geometry follow the same turn numbers, with turn 0 leaving everything
 * in place.
 */
#include "fairness/Symmetry.h"

#include <algorithm>
#include <cctype>

namespace tervale::fairness {
namespace {

constexpr int Mirror = 129;                                // a column or row c matches Mirror − c
// Agrees with Mirror: position 10 lies in cell 6 and its match 245 in cell 123, and 6 + 123 = 129.
constexpr int PositionMirror = 255;                        // a position p matches PositionMirror − p
constexpr int LastSourcePosition = 2 * Symmetry::Half - 1; // positions 0..127 lie in cells 1..64

struct ModeName {
    SymmetryMode mode;
    const char* name;
};
constexpr std::array<ModeName, 5> ModeNames{{{SymmetryMode::None, "none"},
                                             {SymmetryMode::MirrorX, "mirror-x"},
                                             {SymmetryMode::MirrorY, "mirror-y"},
                                             {SymmetryMode::Point, "point"},
                                             {SymmetryMode::Quad, "quad"}}};

// One quarter turn: what stands at (a, b) goes to (m − b, a).
template <typename Point>
Point QuarterTurns(Point point, int turns, int m)
{
    // With m = 129, cell (1, 1) goes to (128, 1), then (128, 128), then (1, 128). Both new
    // coordinates are computed before the assignment, so the old x is still there for y.
    for (int k = 0; k < turns; ++k) {
        point = {m - point.y, point.x};
    }
    return point;
}

template <typename Point>
Point Image(SymmetryMode mode, Point point, int turn, int m)
{
    if (turn == 0) {
        return point;
    }
    switch (mode) {
    case SymmetryMode::MirrorX: return {m - point.x, point.y};
    case SymmetryMode::MirrorY: return {point.x, m - point.y};
    case SymmetryMode::Point: return {m - point.x, m - point.y};
    case SymmetryMode::Quad: return QuarterTurns(point, turn, m);
    case SymmetryMode::None: break;
    }
    return point;
}

} // namespace

std::string SymmetryModeName(SymmetryMode mode)
{
    for (const ModeName& entry : ModeNames) {
        if (entry.mode == mode) {
            return entry.name;
        }
    }
    return "none";
}

std::optional<SymmetryMode> SymmetryModeFromName(std::string_view name)
{
    std::string lower(name);
    // The parameter is unsigned because std::tolower is undefined for negative char values other
    // than EOF.
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    for (const ModeName& entry : ModeNames) {
        if (lower == entry.name) {
            return entry.mode;
        }
    }
    return std::nullopt;
}

int Symmetry::Turns() const
{
    switch (m_mode) {
    case SymmetryMode::None: return 1;
    case SymmetryMode::Quad: return 4;
    default: return 2;
    }
}

bool Symmetry::CellInSource(int x, int y) const
{
    // The half turn limits rows only: the upper half already holds one cell of each pair, so (100,
    // 64) is source and its image (29, 65) is not.
    return (!LimitsColumns() || x <= Half) && (!LimitsRows() || y <= Half);
}

bool Symmetry::PositionInSource(int posX, int posY) const
{
    return (!LimitsColumns() || posX <= LastSourcePosition) && (!LimitsRows() || posY <= LastSourcePosition);
}

CellPoint Symmetry::CellImage(CellPoint cell, int turn) const
{
    return Image(m_mode, cell, turn, Mirror);
}

Position Symmetry::PositionImage(Position position, int turn) const
{
    return Image(m_mode, position, turn, PositionMirror);
}

std::uint8_t Symmetry::OwnerImage(std::uint8_t owner, int turn) const
{
    if (owner > 3 || turn == 0 || m_mode == SymmetryMode::None) {
        return owner;
    }
    if (m_mode == SymmetryMode::Quad) {
        // Owner 3 after two turns is (3 + 2) % 4 = 1.
        return static_cast<std::uint8_t>((owner + turn) % 4);
    }
    return static_cast<std::uint8_t>(owner ^ 1U); // Blue ↔ Red, Yellow ↔ Green
}

std::array<bool, 4> Symmetry::PlayersToPlace(const std::array<bool, 4>& asked) const
{
    switch (m_mode) {
    case SymmetryMode::None: return asked;
    case SymmetryMode::Quad: {
        const bool any = std::find(asked.begin(), asked.end(), true) != asked.end();
        return {any, false, false, false};
    }
    // When only player 1 is asked for, player 0 is placed, and its image under turn 1 is player 1.
    default: return {asked[0] || asked[1], false, asked[2] || asked[3], false};
    }
}

std::array<bool, 4> Symmetry::PlayersPlaced(const std::array<bool, 4>& asked) const
{
    const std::array<bool, 4> placed = PlayersToPlace(asked);
    std::array<bool, 4> all{};
    for (int player = 0; player < 4; ++player) {
        for (int turn = 0; turn < Turns(); ++turn) {
            if (placed[static_cast<std::size_t>(player)]) {
                all[OwnerImage(static_cast<std::uint8_t>(player), turn)] = true;
            }
        }
    }
    return all;
}

void Symmetry::HoldGroupInSource(double& x, double& y, int reach) const
{
    // The group's far edge, not its centre, must stay within the region: with reach 3 the limit is
    // 124, so x = 129 steps down to 123. Steps of two half cells keep each object on the same side
    // of its cell.
    const double last = LastSourcePosition - reach;
    while (LimitsColumns() && x > last) {
        x -= 2;
    }
    while (LimitsRows() && y > last) {
        y -= 2;
    }
}

} // namespace tervale::fairness
