#pragma once

#include <QMainWindow>

#include <array>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "editors/SelectionEditor.h"
#include "history/History.h"
#include "mapview/MapImage.h"
#include "registry/Registry.h"
#include "shell/ProgramState.h"
#include "shell/ToolWindows.h"

class QAction;
class QDockWidget;
class QLabel;
class QMdiArea;
class QMdiSubWindow;
class QMenu;

namespace tervale::app {

class AboutWindow;
class FrmBrush;
class FrmMap;
class FrmToolBar;
class FrmView3D;
class HelpWindow;
class PathDialog;
class QtHost;
class WindowPlaces;

// Where the editor finds its files.
struct ProgramFolders {
    std::filesystem::path Program; // tervale.cfg, objects.ini, the pictures, the first-run pack
    std::filesystem::path Help;    // the help pages, beside the executable
};

// The main window: the document area with every other window of the editor,
// the menu bar with the whole-level commands, the status bar (its own text
// and three panels) and the exit sequence.
class MdiMain final : public QMainWindow {
    Q_OBJECT

public:
    static constexpr char InitialCaption[] = "Quarrow 3: The Beginning Level Editor";

    MdiMain(shell::ProgramState& state, QtHost& host, mapview::MapImage& image, ProgramFolders folders,
            const registry::RegistryView& registry);
    ~MdiMain() override;

    // Puts a window into the document area, hidden, and gives its frame.
    QMdiSubWindow* AddChild(QWidget* window, bool fixedSize);
    // Shows a child window (its frame) in the document area.
    static void ShowChild(QWidget* window);
    static void HideChild(QWidget* window);

    QMdiArea* MdiArea() const { return m_mdiArea; }
    QtHost& Host() const { return m_host; }
    shell::ProgramState& State() const { return m_state; }
    const ToolWindows& Tools() const { return m_tools; }
    FrmMap* frmMap() const { return m_frmMap; }
    FrmToolBar* frmToolBar() const { return m_frmToolBar; }
    FrmBrush* frmBrush() const { return m_frmBrush; }
    QDockWidget* BrushDock() const { return m_brushDock; }
    QAction* mnuBrushPanel() const { return m_mnuBrushPanel; }
    // The window layout kept from the last run, and what puts it back.
    WindowPlaces& Places() const { return *m_places; }
    PathDialog* mdiPath() const { return m_mdiPath; }
    // The about window, made when first asked for.
    AboutWindow* frmAbout();
    HelpWindow* Help() const { return m_help; }
    // The 3D view, made when first opened.
    FrmView3D* View3D() const { return m_view3D; }
    const ProgramFolders& Folders() const { return m_folders; }
    const registry::RegistryView& Registry() const { return m_registry; }
    QAction* BS(int index) const { return m_bs.at(static_cast<std::size_t>(index - 1)); }
    QAction* mnuEditUnit() const { return m_mnuEditUnit; }
    QAction* mnuEditMap() const { return m_mnuEditMap; }

    // Menu commands.
    void mnuSave_Click();
    void mnuOpen_Click();
    void mnuNew_Click();
    void mnuSaveAs_Click();
    // An item of "Recent levels": opens that level, or drops a missing one from the list.
    void mnuRecent_Click(const std::string& levelPath);
    void mnuImportHeightmap_Click();
    void mnuExportHeightmap_Click();
    void mnuExportMapPicture_Click();
    void mnuCheckNewVersion_Click();
    void mnuExit_Click();
    void mnuEditUnit_Click();
    void mnuEditMap_Click();
    void mnu3DPreview_Click();
    void BS_Click(int index);
    void mnuRedraw_Click();
    void mnuSpread_Click();
    void mnuDeleteAllObjects_Click();
    void mnuClear_Click();
    void mnuSmoothLS_Click();
    void mnuMakeMoreRelief_Click();
    void mnuCreateRandom_Click();
    // Measures the level and shows its balance report, in the one balance
    // window (made when first asked for).
    void mnuBalance_Click();
    void mnuPathChange_Click();
    void mnuHelpContents_Click();
    void mnuAbout_Click();

    // Loads a level as Open does once the question of unsaved changes is
    // settled: the selection is dropped, the object editor and the caption
    // show the new level, and a level whose files exist goes first in the
    // recent levels. Returns whether it loaded.
    bool OpenLevel(const std::string& levelPath);
    // Opens the last session's level at start-up; when a crash left an
    // autosave of it, first asks whether to recover it, and with Yes shows
    // the recovered level as unsaved changes to it.
    void OpenLastSession(const std::string& levelPath);
    // Writes the level's autosave now when it has unsaved changes; the timer
    // does this every OPTIONS/AUTOSAVEMINUTES minutes.
    void AutosaveNow();
    // Asks "Save changes to PATH?" when the level has unsaved changes. True
    // when the caller may go on: nothing to save, saved, or not wanted.
    bool SettleUnsavedChanges();
    // Whether the level holds changes its files do not; the caption's "*" follows it.
    bool HasUnsavedChanges() const;
    // Brings the caption's marker up to date with the level.
    void UpdateModified();
    // After a command that changed the whole level: the object editor shows
    // the selection as it now is.
    void WholeLevelChanged();
    QMenu* mnuRecent() const { return m_mnuRecent; }
    history::History& History() { return *m_history; }
    // The objects selected together and the operations on them.
    editors::SelectionEditor& Selection() { return *m_selection; }
    // Edit > "Select by kind/owner...".
    void mnuSelectBy_Click();
    QAction* mnuUndo() const { return m_mnuUndo; }
    QAction* mnuRedo() const { return m_mnuRedo; }
    // The View menu's item for a zoom percentage (0 for Fit).
    QAction* mnuZoom(int percent) const;
    void mnuUndo_Click();
    void mnuRedo_Click();
    // A command as one step of the undo history: run between its Begin and End.
    void AsStep(const char* name, const std::function<void()>& command);

    // The mode: the checks of the two mode items, which the map view follows.
    void SetMode(mapview::EditMode mode);

    // The exit sequence: the current level is written to the settings, then
    // the user is asked whether to save. Sets cancel when the program stays.
    void MDIForm_QueryUnload(bool& cancel);
    // Rescue handlers for a main window unloaded without the exit sequence.
    void MDIForm_Unload(bool& cancel);
    void MDIForm_Terminate();

    // Whether the exit sequence has ended the program.
    bool ProgramEnded() const { return m_ended; }
    // What ending the program does; quitting the application unless replaced.
    void SetProgramEnd(std::function<void()> end) { m_programEnd = std::move(end); }

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void BuildMenus();
    void BuildFileMenu();
    void BuildModeMenu();
    void BuildEditMenu();
    void BuildViewMenu();
    void BuildActionsMenu();
    void BuildHelpMenu();
    void BuildStatusBar();
    QMenu* NewMenu(QMenu* parent, const char* caption, const char* name);
    QAction* NewItem(QMenu* menu, const char* caption, const char* name, std::function<void()> onClick);
    void NewSeparator(QMenu* menu, const char* name);
    void EndProgram();
    // The level's files now hold what the editor holds.
    void LevelMatchesFiles();
    void RememberRecent(const std::string& levelPath);
    void StartAutosaveTimer();
    // The level's changes are saved or given up: its autosave has served.
    void DropAutosave(const std::string& levelPath);
    void WireHistory();
    void WireSelection();
    void RandomMapStarting();
    void RandomMapFinished();
    // The Undo and Redo items name the steps they would act on.
    void UpdateUndoItems();
    void FillRecentMenu();
    // The View menu's check follows the map's zoom.
    void ShowZoom(int percent);
    // The brush panel, made when first shown, floating beside the tool
    // palette until the user docks it; the View menu's item and the size
    // menu's checks follow it and the brush.
    void ShowBrushPanel(bool shown);
    void CreateBrushPanel();
    void PlaceBrushPanel();
    void ShowBrushSizeChecks();
    // Keeps the window layout in the settings for the next start.
    void KeepLayout();

    shell::ProgramState& m_state;
    QtHost& m_host;
    ProgramFolders m_folders;
    const registry::RegistryView& m_registry;
    QMdiArea* m_mdiArea = nullptr;
    ToolWindows m_tools;
    FrmMap* m_frmMap = nullptr;
    FrmToolBar* m_frmToolBar = nullptr;
    FrmBrush* m_frmBrush = nullptr;
    QDockWidget* m_brushDock = nullptr;
    QAction* m_mnuBrushPanel = nullptr;
    WindowPlaces* m_places = nullptr;
    PathDialog* m_mdiPath = nullptr;
    AboutWindow* m_frmAbout = nullptr;
    HelpWindow* m_help = nullptr;
    FrmView3D* m_view3D = nullptr;
    QAction* m_mnuEditUnit = nullptr;
    QAction* m_mnuEditMap = nullptr;
    std::array<QAction*, 4> m_bs{};
    QMenu* m_mnuRecent = nullptr;
    QAction* m_mnuUndo = nullptr;
    QAction* m_mnuRedo = nullptr;
    std::vector<std::pair<int, QAction*>> m_zoomItems; // zoom percentage (0 for Fit) and its item
    std::unique_ptr<history::History> m_history;
    std::unique_ptr<editors::SelectionEditor> m_selection;
    QLabel* m_statusText = nullptr;
    std::array<QLabel*, 3> m_panels{};
    bool m_ended = false;
    std::function<void()> m_programEnd;
};

} // namespace tervale::app
