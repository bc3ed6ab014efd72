#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace tervale::level {

// The editable level variables as the level variables window holds them: three
// computer-player script numbers and four alliance masks as decimal texts, and
// the 4 × 4 alliance check boxes (row player counts column player as an ally).
// Players: 0 Blue, 1 Red, 2 Yellow, 3 Green; bit value of player p is 1 << p.
// The texts are what a save stores; the boxes only recompute the mask texts.
class LevelHeader {
public:
    static constexpr int PlayerTotal = 4;

    LevelHeader();

    // Script text of a computer player: 1 Red (AIRed), 2 Yellow, 3 Green.
    std::string& ScriptText(int player) { return m_scripts[static_cast<std::size_t>(player - 1)]; }
    const std::string& ScriptText(int player) const { return m_scripts[static_cast<std::size_t>(player - 1)]; }
    // Alliance mask text of a player 0..3 (txtB, txtR, txtY, txtG).
    std::string& MaskText(int player) { return m_masks[static_cast<std::size_t>(player)]; }
    const std::string& MaskText(int player) const { return m_masks[static_cast<std::size_t>(player)]; }

    bool Checked(int row, int column) const { return m_checks[Index(row, column)]; }
    // Sets a box as a program change does: when its state changes, the box's
    // click reaction runs (the mirror rule). The diagonal boxes never change.
    void SetChecked(int row, int column, bool checked);
    // A user's click: toggles the box, then its reaction runs.
    void Click(int row, int column);
    // Recomputes the four mask texts from the boxes.
    void UpdateMasks();

    // Loading one alliance byte: the row's text, then its three boxes from the
    // byte's bits in column order, each change running its reaction.
    void LoadAllianceByte(int row, std::uint8_t mask);

    // Control names, for messages about a text that cannot be saved.
    static std::string ScriptControlName(int player);
    static std::string MaskControlName(int player);
    static std::string PlayerName(int player);

    // Counts every change of a text or box, so a window bound to the header can
    // tell when to show it again.
    std::uint64_t Revision() const { return m_revision; }
    void Touch() { ++m_revision; }

    // The same texts and boxes; the revision counts edits, not content, and is left out.
    bool SameContent(const LevelHeader& other) const
    {
        return m_checks == other.m_checks && m_masks == other.m_masks && m_scripts == other.m_scripts;
    }

private:
    static std::size_t Index(int row, int column) { return static_cast<std::size_t>(row * PlayerTotal + column); }
    void ClickReaction(int row, int column);

    std::array<bool, PlayerTotal * PlayerTotal> m_checks{};
    std::array<std::string, PlayerTotal> m_masks;
    std::array<std::string, 3> m_scripts;
    std::uint64_t m_revision = 0;
};

} // namespace tervale::level
