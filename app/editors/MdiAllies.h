#pragma once

#include <QWidget>

#include <array>
#include <cstdint>

#include "level/LevelHeader.h"

class QCheckBox;
class QGroupBox;
class QLineEdit;

namespace tervale::app {

// The level variables window, "Level variables": the alliance check boxes of
// the four players with their mask texts, and the script numbers of the three
// computer players. It is a view of the level's LevelHeader, bound both ways:
// a click or a typed text goes into the header at once (so the next save
// stores it), and whatever changes the header (a load, above all) shows here,
// either when ShowHeader is called or within a tenth of a second. The mirror
// rule and the mask sums are the header's.
class MdiAllies final : public QWidget {
    Q_OBJECT

public:
    explicit MdiAllies(level::LevelHeader& header, QWidget* parent = nullptr);

    // Shows the header's texts and boxes now. Showing reports nothing back to
    // the header: a box set here does not run its reaction again.
    void ShowHeader();

    // What the click handlers BR_Click, RB_Click, … do: the box of row player
    // `row` and column player `column` took the state `checked`, and the
    // header mirrors it and recomputes the masks.
    void Box_Click(int row, int column, bool checked);

signals:
    // The user typed a text or clicked a box.
    void HeaderEdited();
    // An edit the undo history makes one step of is complete: a box's click
    // (with the box it mirrors), or typing into a box once the focus leaves it.
    void StepDone(const QString& step);

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    static constexpr int Players = level::LevelHeader::PlayerTotal;

    QGroupBox* BuildAlliances();
    QGroupBox* BuildScripts();
    QGroupBox* BuildNote();
    void ShowHeaderIfChanged();
    // Text typed into a box reaches its header text.
    void BindText(QLineEdit& box, std::string& text);

    level::LevelHeader& m_header;
    std::uint64_t m_shownRevision = 0;
    std::array<std::array<QCheckBox*, Players>, Players> m_boxes{};
    std::array<QLineEdit*, Players> m_masks{};
    std::array<QLineEdit*, 3> m_scripts{};
};

} // namespace tervale::app
