// The object editor, level variables and random level windows, made as
// children of the main window's document area.
#include <QMdiSubWindow>

#include <memory>

#include "editors/FrmUnit.h"
#include "editors/MdiAllies.h"
#include "shell/ToolWindows.h"
#include "terrain/FrmRandom.h"

namespace tervale::app {

ToolWindows CreateToolWindows(shell::ProgramState& state, shell::Host& host, const std::filesystem::path& programFolder,
                              const AddChildWindow& addChild)
{
    ToolWindows windows;
    auto* unit = new FrmUnit(state, host, programFolder);
    addChild(unit)->hide();
    windows.frmUnit = unit;
    windows.Editor = unit;

    auto* allies = new MdiAllies(state.Level.Header);
    addChild(allies)->hide();
    windows.mdiAllies = allies;

    // The random level window is made when first asked for, and made afresh
    // after the user closed it: its frame goes with it.
    auto random = std::make_shared<FrmRandomHolder>(state, host, programFolder, [addChild](FrmRandom& window) {
        addChild(&window)->setAttribute(Qt::WA_DeleteOnClose);
    });
    windows.ShowRandomMap = [random] { random->Show(); };
    windows.Keep = random;
    return windows;
}

} // namespace tervale::app
