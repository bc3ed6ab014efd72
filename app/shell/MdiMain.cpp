#include "shell/MdiMain.h"

#include <QAction>
#include <QBrush>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QIcon>
#include <QLayout>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>

#include "backup/BackupSave.h"
#include "editors/FrmUnit.h"
#include "editors/MdiAllies.h"
#include "fairness/BalanceReport.h"
#include "heightmap/HeightmapCommands.h"
#include "level/LevelFiles.h"
#include "mapview/FrmBrush.h"
#include "mapview/FrmMap.h"
#include "mapview/FrmToolBar.h"
#include "preview/FrmView3D.h"
#include "settings/SettingsFile.h"
#include "shell/AboutWindow.h"
#include "shell/GameFolder.h"
#include "shell/HelpWindow.h"
#include "shell/PathDialog.h"
#include "shell/QtHost.h"
#include "shell/WindowPlaces.h"
#include "terrain/BalanceWindow.h"
#include "terrain/FrmRandom.h"
#include "terrain/LandscapeFilters.h"
#include "update/UpdateCommands.h"

// The pictures built into the program live in a static library, so they are
// registered by hand.
static void InitResources()
{
    Q_INIT_RESOURCE(tervale);
}

namespace tervale::app {
namespace {

const std::string AppTitle = "Tervale";

} // namespace

MdiMain::MdiMain(shell::ProgramState& state, QtHost& host, mapview::MapImage& image, ProgramFolders folders,
                 const registry::RegistryView& registry)
    : m_state(state), m_host(host), m_folders(std::move(folders)), m_registry(registry),
      m_programEnd([] { QCoreApplication::exit(0); })
{
    InitResources();
    setObjectName(QStringLiteral("mdiMain"));
    setWindowTitle(QString::fromUtf8(InitialCaption));
    m_mdiArea = new QMdiArea(this);
    m_mdiArea->setBackground(QBrush(QColor(0, 0, 64)));
    setCentralWidget(m_mdiArea);
    BuildMenus();
    BuildStatusBar();
    m_places =
        new WindowPlaces(*m_mdiArea, layout::WindowLayout::Read(m_folders.Program / shell::SettingsFileName), this);

    m_tools = CreateToolWindows(m_state, m_host, m_folders.Program,
                                [this](QWidget* window) { return AddChild(window, true); });
    m_frmMap = new FrmMap(m_state, m_host, image, *m_tools.Editor, m_folders.Program);
    // The map window can be resized; its picture zooms and scrolls inside it.
    AddChild(m_frmMap, false);
    m_frmMap->ZoomChanged = [this](int percent) { ShowZoom(percent); };
    m_frmToolBar = new FrmToolBar(*this);
    AddChild(m_frmToolBar, true);
    m_frmMap->FlattenHeightPicked = [this] {
        if (m_frmBrush) {
            m_frmBrush->ShowBrush();
        }
    };
    m_mdiPath = new PathDialog(m_state, m_host, m_registry, m_folders.Program);
    AddChild(m_mdiPath, true);

    // Every change to the level ends in a redraw, but for the level variables,
    // which say so themselves: both bring the caption's marker up to date.
    m_host.AddRedrawListener([this] { UpdateModified(); });
    connect(static_cast<MdiAllies*>(m_tools.mdiAllies), &MdiAllies::HeaderEdited, this, &MdiMain::UpdateModified);

    FillRecentMenu();
    StartAutosaveTimer();
    WireHistory();
    WireSelection();
}

MdiMain::~MdiMain() = default;

QMdiSubWindow* MdiMain::AddChild(QWidget* window, bool fixedSize)
{
    // The frame gets its buttons as it is made, rather than made with all of
    // them and changed: each change lays the frame out again.
    const Qt::WindowFlags flags =
        fixedSize ? Qt::SubWindow | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint
                  : Qt::WindowFlags();
    QMdiSubWindow* frame = m_mdiArea->addSubWindow(window, flags);
    if (fixedSize) {
        frame->layout()->setSizeConstraint(QLayout::SetFixedSize);
    }
    // Closing a child window hides it; each window exists once for the run.
    frame->setAttribute(Qt::WA_DeleteOnClose, false);
    frame->hide();
    m_places->Watch(*frame);
    return frame;
}

void MdiMain::ShowChild(QWidget* window)
{
    if (!window) {
        return;
    }
    window->show();
    if (auto* frame = qobject_cast<QMdiSubWindow*>(window->parentWidget())) {
        frame->show();
        frame->raise();
    }
}

void MdiMain::HideChild(QWidget* window)
{
    if (!window) {
        return;
    }
    if (auto* frame = qobject_cast<QMdiSubWindow*>(window->parentWidget())) {
        frame->hide();
    } else {
        window->hide();
    }
}

void MdiMain::mnuImportHeightmap_Click()
{
    AsStep("Import heightmap", [this] { ImportHeightmap(m_state, m_host); });
}

void MdiMain::mnuExportHeightmap_Click()
{
    ExportHeightmap(m_state, m_host);
}

void MdiMain::mnuExportMapPicture_Click()
{
    ExportMapPicture(m_state, m_host);
}

void MdiMain::mnuCheckNewVersion_Click()
{
    RunUpdateCheck(m_host, m_folders.Program);
}

void MdiMain::mnuExit_Click()
{
    close();
}

void MdiMain::SetMode(mapview::EditMode mode)
{
    m_state.Map.Mode = mode;
    m_mnuEditUnit->setChecked(mode == mapview::EditMode::Unit);
    m_mnuEditMap->setChecked(mode == mapview::EditMode::Landscape);
    m_frmToolBar->ShowMode(mode);
    if (m_frmMap) {
        m_frmMap->BrushChanged();
    }
    // The brush panel is for the landscape, as the object editor is for units.
    ShowBrushPanel(mode == mapview::EditMode::Landscape);
}

void MdiMain::mnuEditUnit_Click()
{
    SetMode(mapview::EditMode::Unit);
    mnuRedraw_Click();
}

void MdiMain::mnuEditMap_Click()
{
    SetMode(mapview::EditMode::Landscape);
    mnuRedraw_Click();
}

void MdiMain::mnu3DPreview_Click()
{
    if (!m_view3D) {
        m_view3D = new FrmView3D(m_state.Level, m_state.Map);
        AddChild(m_view3D, false)->resize(660, 520);
        // Every change to the level ends in a map redraw; the view follows on its own timer.
        m_host.AddRedrawListener([view = QPointer<FrmView3D>(m_view3D)] {
            if (view) {
                view->LevelChanged();
            }
        });
    }
    ShowChild(m_view3D);
}

void MdiMain::mnuRedraw_Click()
{
    m_state.Map.Cache.InvalidateAll();
    m_host.RedrawMap();
}

void MdiMain::mnuSpread_Click()
{
    AsStep("Random nature-spread", [this] { m_host.SetStatusText(terrain::mnuSpread_Click(m_state, m_host)); });
    WholeLevelChanged();
}

void MdiMain::mnuDeleteAllObjects_Click()
{
    AsStep("Delete all objects", [this] { m_host.SetStatusText(terrain::mnuDeleteAllObjects_Click(m_state, m_host)); });
    // The object editor lets go of the object it showed.
    WholeLevelChanged();
}

void MdiMain::mnuClear_Click()
{
    AsStep("Clear map", [this] { m_host.SetStatusText(terrain::mnuClear_Click(m_state, m_host)); });
    WholeLevelChanged();
}

void MdiMain::mnuSmoothLS_Click()
{
    AsStep("Smooth landscape", [this] { m_host.SetStatusText(terrain::mnuSmoothLS_Click(m_state, m_host)); });
}

void MdiMain::mnuMakeMoreRelief_Click()
{
    AsStep("Make more relief", [this] { m_host.SetStatusText(terrain::mnuMakeMoreRelief_Click(m_state, m_host)); });
}

void MdiMain::mnuCreateRandom_Click()
{
    if (m_tools.ShowRandomMap) {
        m_tools.ShowRandomMap();
    }
    // After a run the object editor and the caption show the level as it now
    // is; the caption last, as the window's frame restored from its
    // minimised state can take the main window's marker along.
    if (auto* window = findChild<FrmRandom*>()) {
        connect(window, &FrmRandom::RunStarting, this, &MdiMain::RandomMapStarting, Qt::UniqueConnection);
        connect(window, &FrmRandom::RunFinished, this, &MdiMain::RandomMapFinished, Qt::UniqueConnection);
    }
}

void MdiMain::mnuBalance_Click()
{
    auto* window = findChild<BalanceWindow*>();
    if (window == nullptr) {
        window = new BalanceWindow(this);
    }
    window->ShowReport(fairness::MeasureBalance(m_state.Level));
    window->show();
    window->raise();
    window->activateWindow();
}

void MdiMain::mnuPathChange_Click()
{
    m_mdiPath->ShowDialog(true);
}

void MdiMain::mnuHelpContents_Click()
{
    if (!m_help) {
        m_help = new HelpWindow(m_folders.Help);
        AddChild(m_help, false)->resize(640, 480);
    }
    if (!m_help->ShowContents()) {
        m_host.ShowMessage("The help pages cannot be found in " + m_folders.Help.string() + ".", AppTitle,
                           shell::MessageButtons::Ok);
        return;
    }
    ShowChild(m_help);
}

AboutWindow* MdiMain::frmAbout()
{
    if (!m_frmAbout) {
        m_frmAbout = new AboutWindow(m_folders.Program);
        AddChild(m_frmAbout, true);
    }
    return m_frmAbout;
}

void MdiMain::mnuAbout_Click()
{
    ShowChild(frmAbout());
}

void MdiMain::MDIForm_QueryUnload(bool& cancel)
{
    const settings::SettingsResult written = settings::WriteSetting(
        m_folders.Program / shell::SettingsFileName, "Last Session", "Level", m_state.Level.CurrentLevelPath);
    if (!written.ok) {
        m_host.ShowMessage(written.error, AppTitle, shell::MessageButtons::Ok);
    } else {
        // A file that could not take the level would refuse the layout too:
        // one message says so.
        KeepLayout();
    }
    // Nothing to lose, nothing to ask.
    if (!HasUnsavedChanges()) {
        EndProgram();
        return;
    }
    switch (m_host.ShowMessage("Do you want to save the level?", "Exit Tervale", shell::MessageButtons::YesNoCancel)) {
    case shell::MessageAnswer::Yes:
        // A save that fails has told the user why; the program stays so the
        // level is not lost.
        if (!backup::SaveLevelWithBackup(m_state.Level.CurrentLevelPath, m_state.Level, m_host, m_folders.Program).ok) {
            cancel = true;
            return;
        }
        LevelMatchesFiles();
        EndProgram();
        return;
    case shell::MessageAnswer::No: EndProgram(); return;
    default: cancel = true; return;
    }
}

void MdiMain::KeepLayout()
{
    const settings::SettingsResult written =
        WindowPlaces::Capture(*this, *m_mdiArea, *m_frmMap).Write(m_folders.Program / shell::SettingsFileName);
    if (!written.ok) {
        m_host.ShowMessage(written.error, AppTitle, shell::MessageButtons::Ok);
    }
}

void MdiMain::MDIForm_Unload(bool& cancel)
{
    m_host.ShowMessage("Abnormal termination, trying to rescue...", AppTitle, shell::MessageButtons::Ok);
    cancel = true;
}

void MdiMain::MDIForm_Terminate()
{
    m_host.ShowMessage("Abnormal termination, trying to rescue...", AppTitle, shell::MessageButtons::Ok);
    close();
}

void MdiMain::EndProgram()
{
    // A clean exit: the changes were saved or given up.
    DropAutosave(m_state.Level.CurrentLevelPath);
    m_ended = true;
    m_programEnd();
}

void MdiMain::closeEvent(QCloseEvent* event)
{
    if (m_ended) {
        event->accept();
        return;
    }
    bool cancel = false;
    MDIForm_QueryUnload(cancel);
    if (!cancel && !m_ended) {
        // The window would go without the exit sequence having ended the program.
        MDIForm_Unload(cancel);
    }
    if (cancel) {
        event->ignore();
    } else {
        event->accept();
    }
}

} // namespace tervale::app
