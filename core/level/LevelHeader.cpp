/*
 * Keeps the alliance check boxes and the decimal mask texts in step. A changed box runs
 * ClickReaction, which sets the mirror box through SetChecked and then has UpdateMasks rebuild the
 * texts. The recursion ends because a box already in the wanted state returns at once.
 */
#include "level/LevelHeader.h"

namespace tervale::level {
namespace {
constexpr char PlayerLetters[] = {'B', 'R', 'Y', 'G'};
}

LevelHeader::LevelHeader()
{
    for (int player = 0; player < PlayerTotal; ++player) {
        m_checks[Index(player, player)] = true;
    }
    m_scripts.fill("0");
    UpdateMasks();
}

void LevelHeader::SetChecked(int row, int column, bool checked)
{
    if (row == column || m_checks[Index(row, column)] == checked) {
        return;
    }
    // The new state is stored before the reaction runs, because the reaction reads it back for the
    // mirror box.
    m_checks[Index(row, column)] = checked;
    ++m_revision;
    ClickReaction(row, column);
}

void LevelHeader::Click(int row, int column)
{
    SetChecked(row, column, !Checked(row, column));
}

// Alliances are mutual: the mirror box takes the same state (its own reaction
// then finds nothing to change), and the masks follow the boxes.
void LevelHeader::ClickReaction(int row, int column)
{
    SetChecked(column, row, Checked(row, column));
    UpdateMasks();
}

void LevelHeader::UpdateMasks()
{
    for (int row = 0; row < PlayerTotal; ++row) {
        int mask = 0;
        for (int column = 0; column < PlayerTotal; ++column) {
            // An ally in column c adds 1 << c: a row with boxes 0 and 2 checked gives 1 + 4, the
            // text "5".
            mask += Checked(row, column) ? 1 << column : 0;
        }
        m_masks[static_cast<std::size_t>(row)] = std::to_string(mask);
    }
    ++m_revision;
}

void LevelHeader::LoadAllianceByte(int row, std::uint8_t mask)
{
    // A box change below rebuilds the mask texts from the boxes, so this text stands as loaded
    // only when no box changes.
    MaskText(row) = std::to_string(mask);
    ++m_revision;
    for (int column = 0; column < PlayerTotal; ++column) {
        if (column != row) {
            SetChecked(row, column, (mask & (1 << column)) != 0);
        }
    }
}

std::string LevelHeader::ScriptControlName(int player)
{
    return "AI" + PlayerName(player);
}

std::string LevelHeader::MaskControlName(int player)
{
    return std::string("txt") + PlayerLetters[player];
}

std::string LevelHeader::PlayerName(int player)
{
    static const char* const names[] = {"Blue", "Red", "Yellow", "Green"};
    return names[player];
}

} // namespace tervale::level
