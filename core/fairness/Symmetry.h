#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tervale::fairness {

// How a fair level repeats itself. Each mode is a group of turns of the map
// onto itself: the source region holds one copy, and the turns carry it onto
// the rest of the map.
enum class SymmetryMode {
    None,
    MirrorX, // left–right: column x matches column 129 − x; source x ≤ 64
    MirrorY, // top–bottom: row y matches row 129 − y; source y ≤ 64
    Point,   // half turn about the centre; source y ≤ 64
    Quad,    // quarter turns about the centre; source x ≤ 64 and y ≤ 64
};

// The name the command line and the help use: "none", "mirror-x", "mirror-y",
// "point" or "quad".
std::string SymmetryModeName(SymmetryMode mode);
// The mode of a name, without regard to case; none for a name of no mode.
std::optional<SymmetryMode> SymmetryModeFromName(std::string_view name);
// The four modes that make a level symmetric, in the order the window lists them.
inline constexpr std::array<SymmetryMode, 4> SymmetricModes{SymmetryMode::MirrorX, SymmetryMode::MirrorY,
                                                            SymmetryMode::Point, SymmetryMode::Quad};

// A map cell, column and row 1..128.
struct CellPoint {
    int x = 0;
    int y = 0;
    bool operator==(const CellPoint&) const = default;
};

// An object position in half cells, 0..255 each way.
struct Position {
    int x = 0;
    int y = 0;
    bool operator==(const Position&) const = default;
};

// The geometry of one mode: which cells and positions form the source region,
// and where turn k (1 .. Turns() − 1) carries a cell, a position and an owner.
// An object belongs to the cell (PosX \ 2 + 1, PosY \ 2 + 1), so a position
// and its cell always turn together.
class Symmetry {
public:
    static constexpr int Half = 64; // the last column or row of a source region

    explicit Symmetry(SymmetryMode mode = SymmetryMode::None) : m_mode(mode) {}

    SymmetryMode Mode() const { return m_mode; }
    bool IsSymmetric() const { return m_mode != SymmetryMode::None; }
    // 1 without symmetry, 2 for the mirrors and the half turn, 4 for quad.
    int Turns() const;

    bool CellInSource(int x, int y) const;
    bool PositionInSource(int posX, int posY) const;
    CellPoint CellImage(CellPoint cell, int turn) const;
    Position PositionImage(Position position, int turn) const;
    // Owners follow the turn: in the two-fold modes Blue and Red trade places
    // and so do Yellow and Green; in quad each quarter turn takes Blue to
    // Red, Red to Yellow, Yellow to Green and Green to Blue. Nature and any
    // other value stay.
    std::uint8_t OwnerImage(std::uint8_t owner, int turn) const;

    // The players that get a shaman of their own in a symmetric level: the
    // first of each group of players the turns map onto each other, when any
    // player of the group is asked for. Without symmetry, the players asked for.
    std::array<bool, 4> PlayersToPlace(const std::array<bool, 4>& asked) const;
    // Every player that ends up with a shaman when PlayersToPlace get one.
    std::array<bool, 4> PlayersPlaced(const std::array<bool, 4>& asked) const;

    // Moves a group of objects that reaches `reach` half cells each way from
    // (x, y) inwards, in whole cells, until all of it lies in the source
    // region; nothing moves without symmetry.
    void HoldGroupInSource(double& x, double& y, int reach) const;

private:
    bool LimitsColumns() const { return m_mode == SymmetryMode::MirrorX || m_mode == SymmetryMode::Quad; }
    bool LimitsRows() const { return m_mode != SymmetryMode::None && m_mode != SymmetryMode::MirrorX; }

    SymmetryMode m_mode;
};

} // namespace tervale::fairness
