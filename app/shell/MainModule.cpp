#include "shell/MainModule.h"

#include <QEventLoop>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QProgressBar>
#include <QScreen>

#include <algorithm>
#include <vector>

#include "editors/FrmUnit.h"
#include "editors/ToolWindow.h"

#include "files/FileSystem.h"
#include "level/CatalogueFile.h"
#include "level/LevelFiles.h"
#include "mapview/FrmMap.h"
#include "mapview/FrmToolBar.h"
#include "settings/SettingsReader.h"
#include "shell/AboutWindow.h"
#include "shell/GameFolder.h"
#include "shell/PathDialog.h"
#include "shell/SplashWindow.h"
#include "shell/Twips.h"
#include "shell/WindowPlaces.h"

namespace tervale::app {
namespace {

namespace fs = std::filesystem;

const std::string Title = "Tervale";

bool Exists(const fs::path& path)
{
    std::error_code error;
    return fs::exists(files::ResolvePathNoCase(path), error);
}

// The frame of a window in the document area, or the window itself.
QWidget* Frame(QWidget* window)
{
    auto* frame = qobject_cast<QMdiSubWindow*>(window->parentWidget());
    return frame ? static_cast<QWidget*>(frame) : window;
}

} // namespace

void CopyFirstRunPack(const fs::path& programFolder, const fs::path& packFolder)
{
    std::error_code error;
    if (fs::equivalent(programFolder, packFolder, error) || Exists(programFolder / "data.kiv")) {
        return;
    }
    for (const char* picture : FirstRunPictures) {
        if (Exists(programFolder / picture)) {
            return;
        }
    }
    const fs::path pack = packFolder / "data.kiv";
    if (Exists(pack)) {
        fs::copy_file(pack, programFolder / "data.kiv", error);
    }
}

MainModule::MainModule(ProgramFolders folders, std::unique_ptr<registry::RegistryView> registry)
    : m_folders(std::move(folders)), m_registry(std::move(registry)), m_host(m_state, m_image)
{
    m_mdiMain = std::make_unique<MdiMain>(m_state, m_host, m_image, m_folders, *m_registry);
}

MainModule::~MainModule() = default;

void MainModule::Main()
{
    const fs::path settings = m_folders.Program / shell::SettingsFileName;
    if (Exists(m_folders.Program / "data.kiv")) {
        UnpackFirstRun();
        // The windows were made before their pictures were unpacked.
        ReloadPictures();
    }
    LoadCatalogue();

    PathDialog& mdiPath = *m_mdiMain->mdiPath();
    mdiPath.Load();

    // Until the level is drawn the main window is laid out but not painted,
    // so its first paint shows the map with the level; a wait for the game
    // folder or a message shows it at once.
    m_mdiMain->setUpdatesEnabled(false);
    // The main window where it was at the last exit, or maximised on a first start.
    m_mdiMain->Places().ShowMainWindow(*m_mdiMain, ScreenArea());
    // The object editor stands to the right of where the map window goes.
    MdiMain::ShowChild(m_mdiMain->Tools().frmUnit);
    if (auto* unit = qobject_cast<QMdiSubWindow*>(Frame(m_mdiMain->Tools().frmUnit));
        unit && !m_mdiMain->Places().PlaceKept(*unit)) {
        unit->move(TwipsToPixels(10) + mapview::MapImage::Width + 40, TwipsToPixels(10));
    }

    FitMainWindow();

    m_state.GamePath = settings::ReadSetting(settings, "options", "path", NotSet);
    if (m_state.GamePath == NotSet || !shell::ValidatePath(m_state.GamePath).Found) {
        m_state.GamePath = NotSet;
        m_mdiMain->setUpdatesEnabled(true);
        // A second dialog of its own for the wait.
        auto* waitDialog = new PathDialog(m_state, m_host, *m_registry, m_folders.Program);
        QMdiSubWindow* waitFrame = m_mdiMain->AddChild(waitDialog, true);
        WaitForGamePath(*waitDialog);
        waitFrame->deleteLater();
    }
    if (m_mdiMain->ProgramEnded()) {
        return;
    }
    m_host.DoEvents();
    if (!m_state.GamePath.ends_with('/')) {
        m_state.GamePath += '/';
    }
    m_state.LevelsFolder = m_state.GamePath + "levels/";

    PlaceToolWindows();
    m_mdiMain->BS_Click(4);
    m_mdiMain->OpenLastSession(
        settings::ReadSetting(settings, "last session", "level", m_state.LevelsFolder + "levl2001"));
    m_mdiMain->setUpdatesEnabled(true);
    m_host.DoEvents();
    m_host.RedrawMap();
}

void MainModule::UnpackFirstRun()
{
    const fs::path pack = m_folders.Program / "data.kiv";
    m_frmInstall = std::make_unique<InstallWindow>();
    m_frmInstall->show();
    m_host.DoEvents();
    m_host.ShowMessage("This is your first start! I will now unpack 9 needed files from data.kiv!", Title,
                       shell::MessageButtons::Ok);
    QProgressBar& bar = *m_frmInstall->PB();
    bar.setMaximum(8);
    for (const char* picture : FirstRunPictures) {
        const pack::PackResult extracted =
            m_state.Packs.ExtractFile(pack, picture, m_folders.Program / picture, pack::MissingPack::Create);
        if (!extracted.Ok()) {
            m_host.ShowMessage(std::string(picture) + " could not be unpacked from " + pack.string() + ": " +
                                   extracted.Error,
                               Title, shell::MessageButtons::Ok);
        }
        bar.setValue(bar.value() + 1);
    }
    bar.setValue(bar.value() + 1);
    std::error_code error;
    fs::remove(files::ResolvePathNoCase(pack), error);
    m_host.ShowMessage("Done! This message won't re-appear, and you can now use tervale! Thanks for downloading "
                       "and have fun!",
                       Title, shell::MessageButtons::Ok);
    m_frmInstall->hide();
    m_host.DoEvents();
}

void MainModule::LoadCatalogue()
{
    m_frmSplash = std::make_unique<SplashWindow>(m_host);
    m_frmSplash->ShowSplash(m_folders.Program);
    const settings::SettingsResult loaded =
        level::LoadOrCreateCatalogue(m_state.Catalogue, m_folders.Program / "objects.ini", *m_frmSplash);
    m_frmSplash->hide();
    if (!loaded.ok) {
        m_host.ShowMessage(loaded.error, Title, shell::MessageButtons::Ok);
    }
}

void MainModule::WaitForGamePath(PathDialog& dialog)
{
    // The main window first, so the dialog keeps the focus it takes.
    m_mdiMain->activateWindow();
    dialog.ShowDialog(false);
    m_host.SetStatusPanel(1, "Waiting for user input (path)...");
    FitMainWindow();
    if (m_state.GamePath != NotSet || m_mdiMain->ProgramEnded()) {
        return;
    }
    // The editor keeps working while it waits; OK in the dialog ends the wait,
    // and so does the end of the program.
    QEventLoop wait;
    QObject::connect(&dialog, &PathDialog::GamePathSet, &wait, [this, &wait] {
        if (m_state.GamePath != NotSet) {
            wait.quit();
        }
    });
    QObject::connect(m_mdiMain.get(), &QObject::destroyed, &wait, &QEventLoop::quit);
    wait.exec();
}

void MainModule::PlaceToolWindows()
{
    FrmMap* map = m_mdiMain->frmMap();
    FrmToolBar* toolBar = m_mdiMain->frmToolBar();
    MdiMain::ShowChild(map);
    MdiMain::ShowChild(m_mdiMain->Tools().mdiAllies);
    MdiMain::ShowChild(toolBar);
    toolBar->Form_Load();
    // The windows take their sizes.
    m_host.DoEvents();

    // The map window in the top left corner; the object editor to its right
    // (shown when an object is picked), the level variables and the palette
    // below it, or beside it where the document area is too low for them.
    QMdiSubWindow* mapFrame = qobject_cast<QMdiSubWindow*>(Frame(map));
    const std::array<QMdiSubWindow*, 3> column{qobject_cast<QMdiSubWindow*>(Frame(m_mdiMain->Tools().frmUnit)),
                                               qobject_cast<QMdiSubWindow*>(Frame(m_mdiMain->Tools().mdiAllies)),
                                               qobject_cast<QMdiSubWindow*>(Frame(toolBar))};
    const int margin = TwipsToPixels(10);
    const int gap = TwipsToPixels(100);
    std::vector<layout::Size> sizes;
    for (const QMdiSubWindow* frame : column) {
        sizes.push_back({frame->width(), frame->height()});
    }
    const int left = std::max(margin + mapview::MapImage::Width + 40, margin + mapFrame->width() + gap);
    const int bottom = m_mdiMain->MdiArea()->viewport()->height();
    std::vector<layout::Rect> places = layout::StackInColumns(sizes, left, margin, gap, bottom);
    WindowPlaces& kept = m_mdiMain->Places();
    for (std::size_t i = 0; i < column.size(); ++i) {
        if (!kept.PlaceKept(*column[i])) {
            column[i]->move(places[i].X, places[i].Y);
        }
    }
    if (!kept.PlaceKept(*mapFrame)) {
        mapFrame->move(margin, margin);
    }
    places.push_back({margin, margin, mapFrame->width(), mapFrame->height()});
    if (!kept.Kept()) {
        FitFirstStart(layout::Bounds(places), margin);
    }
    FitMainWindow();
    if (kept.Kept()) {
        map->SetZoomPercent(kept.Kept()->Zoom);
        map->SetScrollPosition({kept.Kept()->ScrollX, kept.Kept()->ScrollY});
    }
}

void MainModule::FitFirstStart(const layout::Rect& windows, int margin)
{
    // What the main window needs around its document area: menus, status
    // bar and the frame a window manager adds.
    const QSize chrome = m_mdiMain->size() - m_mdiMain->MdiArea()->viewport()->size();
    const QSize frameExtra = m_mdiMain->frameGeometry().size() - m_mdiMain->size();
    const QSize needed = QSize(windows.Right() + margin, windows.Bottom() + margin) + chrome;
    const QRect screen = ScreenArea();
    // On a smaller screen the window stays maximised.
    if (needed.width() + frameExtra.width() > screen.width() ||
        needed.height() + frameExtra.height() > screen.height()) {
        return;
    }
    m_mdiMain->showNormal();
    const QPoint inset = m_mdiMain->geometry().topLeft() - m_mdiMain->frameGeometry().topLeft();
    m_mdiMain->setGeometry(QRect(screen.topLeft() + inset, needed));
    m_host.DoEvents();
}

std::vector<fs::path> StartUpPictures(const fs::path& programFolder)
{
    std::vector<fs::path> files;
    // The object editor's buttons, the tool palette's, the game folder
    // dialog's, the icon the windows are shown with, the splash picture.
    for (const char* button : {"create.gif", "save.gif", "delete.gif"}) {
        files.push_back(programFolder / button);
        files.push_back(LargePicture(QString::fromUtf8(button)));
    }
    files.emplace_back(":/tervale/toolbar1.gif");
    files.emplace_back(":/tervale/toolbar2.gif");
    files.push_back(programFolder / "ok.gif");
    files.push_back(LargePicture(QStringLiteral("ok.gif")));
    files.emplace_back(ProgramIcon);
    files.push_back(programFolder / "splash.gif");
    return files;
}

void MainModule::ReloadPictures()
{
    if (auto* unit = qobject_cast<FrmUnit*>(m_mdiMain->Tools().frmUnit)) {
        unit->LoadPictures();
    }
    m_mdiMain->mdiPath()->LoadPictures();
}

QRect MainModule::ScreenArea() const
{
    const QScreen* screen = m_mdiMain->screen();
    return screen ? screen->availableGeometry() : QRect();
}

void MainModule::FitMainWindow()
{
    m_host.DoEvents();
    // On a screen too small for them, the windows move left and up until
    // they are whole where they can be, the top left corner first; a window
    // that can be resized shrinks to the area. Hidden windows too, so they
    // come into view where they are shown next.
    QMdiArea& area = *m_mdiMain->MdiArea();
    const layout::Rect view = ToLayout(area.viewport()->rect());
    for (QMdiSubWindow* frame : area.subWindowList()) {
        const bool fixed = IsFixedSize(*frame);
        const QRect place = ToQt(layout::ClampInto(ToLayout(frame->geometry()), view, fixed));
        if (!fixed) {
            frame->resize(place.size());
        }
        frame->move(place.topLeft());
    }
}

} // namespace tervale::app
