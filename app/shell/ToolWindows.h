#pragma once

#include <filesystem>
#include <functional>
#include <memory>

#include "mapview/ObjectEditorLink.h"
#include "shell/Host.h"
#include "shell/ProgramState.h"

class QMdiSubWindow;
class QWidget;

namespace tervale::app {

// The tool windows of the object editor, the level variables and the random
// level generator, as the main window, the map window and start-up see them.
struct ToolWindows {
    QWidget* frmUnit = nullptr;   // the object editor, "Selected Unit:"
    QWidget* mdiAllies = nullptr; // the level variables
    // The object editor's operations that the map window calls in unit mode.
    mapview::ObjectEditorLink* Editor = nullptr;
    // "Create random map!": shows the random level window.
    std::function<void()> ShowRandomMap;
    // Whatever else the windows need kept alive for the run.
    std::shared_ptr<void> Keep;
};

// Puts a window into the main window's document area and gives its frame.
using AddChildWindow = std::function<QMdiSubWindow*(QWidget* window)>;

// Creates the three tool windows, hidden, as children of the document area.
ToolWindows CreateToolWindows(shell::ProgramState& state, shell::Host& host, const std::filesystem::path& programFolder,
                              const AddChildWindow& addChild);

} // namespace tervale::app
