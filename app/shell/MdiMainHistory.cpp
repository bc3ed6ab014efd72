// The main window's undo history: which commands make steps, the Edit menu's
// Undo and Redo, and the gestures on the map.
#include <QAction>

#include "editors/FrmUnit.h"
#include "editors/MdiAllies.h"
#include "mapview/FrmMap.h"
#include "mapview/MapEditing.h"
#include "shell/MdiMain.h"
#include "shell/QtHost.h"
#include "terrain/FrmRandom.h"

namespace tervale::app {
namespace {

// The step a press starts on the map: what the button does in the mode.
const char* GestureName(const mapview::MapState& map, int button)
{
    if (map.Mode == mapview::EditMode::Landscape) {
        // Any button that is neither left nor right counts as the middle one.
        const sculpt::BrushButton brushButton = button == mapview::LeftButton    ? sculpt::BrushButton::Left
                                                : button == mapview::RightButton ? sculpt::BrushButton::Right
                                                                                 : sculpt::BrushButton::Middle;
        switch (sculpt::ToolForButton(map.Sculpt.Tool, brushButton)) {
        case sculpt::SculptTool::Raise: return "Raise terrain";
        case sculpt::SculptTool::Lower: return "Lower terrain";
        case sculpt::SculptTool::Flatten: return "Flatten terrain";
        case sculpt::SculptTool::Smooth: return "Smooth terrain";
        case sculpt::SculptTool::Noise: return "Roughen terrain";
        }
    }
    // Outside landscape mode only the right button moves; left and middle presses both become
    // "Select object".
    return button == mapview::RightButton ? "Move object" : "Select object";
}

} // namespace

// The map view and both tool windows must exist before this runs, since their pointers are used
// here unchecked.
void MdiMain::WireHistory()
{
    m_history = std::make_unique<history::History>(m_state, m_host);
    m_frmMap->GestureStarted = [this](int button) {
        // A brush stroke can only change heights, so only they are compared at its end.
        const bool landscape = m_state.Map.Mode == mapview::EditMode::Landscape;
        // The name is fixed at the press, so switching tools during the stroke doesn't rename the
        // step.
        m_history->Begin(GestureName(m_state.Map, button),
                         landscape ? history::Parts::Heights : history::Parts::Objects);
    };
    m_frmMap->GestureEnded = [this] {
        // Two presses before one end would call Begin twice, so End is repeated until nothing is
        // recording.
        while (m_history->Recording()) {
            m_history->End();
        }
        UpdateUndoItems();
    };
    // The edit is already made when this signal arrives, so it is recorded afterwards instead of
    // being bracketed by Begin and End.
    connect(static_cast<FrmUnit*>(m_tools.frmUnit), &FrmUnit::ObjectEdited, this, [this](const QString& step) {
        m_history->Record(step.toStdString());
        UpdateModified();
    });
    connect(static_cast<MdiAllies*>(m_tools.mdiAllies), &MdiAllies::StepDone, this, [this](const QString& step) {
        m_history->Record(step.toStdString());
        UpdateUndoItems();
    });
}

// The command must finish its changes before it returns, because End follows at once.
void MdiMain::AsStep(const char* name, const std::function<void()>& command)
{
    m_history->Begin(name);
    command();
    m_history->End();
    UpdateUndoItems();
}

// Start and finish arrive as separate calls, so the step stays open between them and AsStep can't
// be used.
void MdiMain::RandomMapStarting()
{
    m_history->Begin("Create the map!");
}

void MdiMain::RandomMapFinished()
{
    if (m_history->Recording()) {
        m_history->End();
    }
    // This also refreshes the Undo and Redo items, through UpdateModified.
    WholeLevelChanged();
}

void MdiMain::mnuUndo_Click()
{
    // The caption's marker is worked out afresh by comparing the level with its saved state, so
    // undoing can clear it as well as set it.
    if (m_history->Undo()) {
        WholeLevelChanged();
    }
}

void MdiMain::mnuRedo_Click()
{
    if (m_history->Redo()) {
        WholeLevelChanged();
    }
}

void MdiMain::UpdateUndoItems()
{
    // UpdateModified calls this too, so it has to tolerate a history or menu that isn't made yet.
    if (!m_history || !m_mnuUndo) {
        return;
    }
    // An empty name means there is no step, which also disables the item, so steps need non-empty
    // names. With "Raise terrain" on top the item reads "Undo Raise terrain".
    const std::string undo = m_history->CanUndo() ? m_history->UndoName() : std::string();
    const std::string redo = m_history->CanRedo() ? m_history->RedoName() : std::string();
    m_mnuUndo->setText(QString::fromStdString(undo.empty() ? "Undo" : "Undo " + undo));
    m_mnuRedo->setText(QString::fromStdString(redo.empty() ? "Redo" : "Redo " + redo));
    m_mnuUndo->setEnabled(!undo.empty());
    m_mnuRedo->setEnabled(!redo.empty());
}

} // namespace tervale::app
