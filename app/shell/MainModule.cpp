#include "shell/MainModule.h"

#include <QEventLoop>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QProgressBar>
#include <QScreen>

#include <algorithm>

#include "editors/FrmUnit.h"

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
    // A second dialog of its own for the wait below, loaded only if shown.
    auto* waitDialog = new PathDialog(m_state, m_host, *m_registry, m_folders.Program);
    QMdiSubWindow* waitFrame = m_mdiMain->AddChild(waitDialog, true);

    // Without a window manager nothing maximises the window: it then takes
    // the screen as it is placed here.
    m_mdiMain->setGeometry(ScreenArea());
    m_mdiMain->showMaximized();
    // The object editor stands to the right of where the map window goes.
    MdiMain::ShowChild(m_mdiMain->Tools().frmUnit);
    Frame(m_mdiMain->Tools().frmUnit)->move(TwipsToPixels(10) + mapview::MapImage::Width + 40, TwipsToPixels(10));

    FitMainWindow();

    m_state.GamePath = settings::ReadSetting(settings, "options", "path", NotSet);
    if (m_state.GamePath == NotSet || !shell::ValidatePath(m_state.GamePath).Found) {
        m_state.GamePath = NotSet;
        WaitForGamePath(*waitDialog);
    }
    waitFrame->deleteLater();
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
    const int gap = TwipsToPixels(100);
    FrmMap* map = m_mdiMain->frmMap();
    MdiMain::ShowChild(map);
    Frame(map)->move(TwipsToPixels(10), TwipsToPixels(10));

    QWidget* unit = Frame(m_mdiMain->Tools().frmUnit);
    QWidget* allies = Frame(m_mdiMain->Tools().mdiAllies);
    MdiMain::ShowChild(m_mdiMain->Tools().mdiAllies);
    allies->move(unit->x(), unit->y() + unit->height() + gap);

    FrmToolBar* toolBar = m_mdiMain->frmToolBar();
    MdiMain::ShowChild(toolBar);
    Frame(toolBar)->move(unit->x(), allies->y() + allies->height() + gap);
    toolBar->Form_Load();
    FitMainWindow();
}

void MainModule::ReloadPictures()
{
    if (auto* unit = qobject_cast<FrmUnit*>(m_mdiMain->Tools().frmUnit)) {
        unit->LoadPictures();
    }
    m_mdiMain->frmAbout()->LoadPictures();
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
    QMdiArea& area = *m_mdiMain->MdiArea();
    // What the shown windows cover, from the area's top left corner.
    QRect needed(0, 0, 1, 1);
    for (const QMdiSubWindow* frame : area.subWindowList()) {
        if (frame->isVisible()) {
            needed |= QRect(QPoint(0, 0), frame->geometry().bottomRight());
        }
    }
    const QSize viewport = area.viewport()->size();
    const QSize missing(std::max(needed.width() - viewport.width(), 0),
                        std::max(needed.height() - viewport.height(), 0));
    const QRect screen = ScreenArea();
    // A maximised window is as large as it can be (resizing would end that).
    if ((missing.width() > 0 || missing.height() > 0) && !m_mdiMain->isMaximized()) {
        // Grown by what is missing, but no larger than the screen.
        const QSize frameExtra = m_mdiMain->frameGeometry().size() - m_mdiMain->size();
        const QSize size = (m_mdiMain->size() + missing).boundedTo(screen.size() - frameExtra);
        m_mdiMain->resize(size);
        if (!screen.contains(m_mdiMain->frameGeometry())) {
            m_mdiMain->move(screen.topLeft());
        }
        m_host.DoEvents();
    }
    // On a screen too small for them, the windows move left and up until
    // they are whole where they can be, the top left corner first.
    const QRect view = area.viewport()->rect();
    for (QMdiSubWindow* frame : area.subWindowList()) {
        if (!frame->isVisible()) {
            continue;
        }
        QPoint place = frame->pos();
        place.setX(std::max(std::min(place.x(), view.right() + 1 - frame->width()), 0));
        place.setY(std::max(std::min(place.y(), view.bottom() + 1 - frame->height()), 0));
        frame->move(place);
    }
}

} // namespace tervale::app
