// The main window's part in working on many objects at once: the selection
// operations with their undo steps, the map's gestures and keys for them,
// and "Select by kind/owner...".
#include "editors/FrmUnit.h"
#include "editors/SelectByKindDialog.h"
#include "mapview/FrmMap.h"
#include "mapview/ObjectSelectionTool.h"
#include "shell/MdiMain.h"
#include "shell/QtHost.h"

namespace tervale::app {

void MdiMain::WireSelection()
{
    m_selection = std::make_unique<editors::SelectionEditor>(m_state, m_host, m_history.get());
    auto* tool = new ObjectSelectionTool(*m_frmMap, m_state, m_host, *m_selection, *m_tools.Editor);
    tool->Changed = [this] { UpdateModified(); };
    auto* frmUnit = static_cast<FrmUnit*>(m_tools.frmUnit);
    frmUnit->SetSelectionEditor(m_selection.get());
}

void MdiMain::mnuSelectBy_Click()
{
    SelectByKindDialog dialog(m_state.Catalogue, this);
    if (dialog.exec() != QDialog::Accepted) {
        return;
    }
    m_selection->Select(dialog.Filter(), dialog.Mode());
    m_tools.Editor->UpdateInfo();
    UpdateModified();
}

} // namespace tervale::app
