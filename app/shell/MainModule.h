#pragma once

#include <QRect>

#include <array>
#include <filesystem>
#include <memory>
#include <vector>

#include "layout/WindowLayout.h"
#include "mapview/MapImage.h"
#include "registry/Registry.h"
#include "shell/MdiMain.h"
#include "shell/ProgramState.h"
#include "shell/QtHost.h"

namespace tervale::app {

class InstallWindow;
class PathDialog;
class SplashWindow;

// The pictures the first start unpacks from the pack, in this order.
inline constexpr std::array<const char*, 7> FirstRunPictures{"splash.gif", "toolbar1.gif", "toolbar2.gif", "ok.gif",
                                                             "create.gif", "delete.gif",   "save.gif"};
inline constexpr char NotSet[] = "<not set>";

// An installed copy keeps its files in the user's data folder: on its first
// start there the first-run pack is copied in from beside the executable, so
// the pictures are unpacked as on any first start. Nothing is copied once the
// folder holds the pack or any of the pictures.
void CopyFirstRunPack(const std::filesystem::path& programFolder, const std::filesystem::path& packFolder);

// The picture files the windows show as the program starts, in the order they
// are first asked for, for decoding ahead (see PreloadPictures).
std::vector<std::filesystem::path> StartUpPictures(const std::filesystem::path& programFolder);
// The program's icon.
inline constexpr char ProgramIcon[] = ":/tervale/tervale.png";

// The editor for one run: the program-wide state, the host and the windows,
// and the start-up sequence that brings them up.
class MainModule {
public:
    MainModule(ProgramFolders folders, std::unique_ptr<registry::RegistryView> registry);
    ~MainModule();
    MainModule(const MainModule&) = delete;
    MainModule& operator=(const MainModule&) = delete;

    // Starts the editor: the first run's unpacking, the splash with the object
    // catalogue, the game folder, the windows and the last session's level.
    void Main();

    shell::ProgramState& State() { return m_state; }
    QtHost& Host() { return m_host; }
    MdiMain& mdiMain() { return *m_mdiMain; }
    mapview::MapImage& Image() { return m_image; }
    SplashWindow* frmSplash() const { return m_frmSplash.get(); }
    InstallWindow* frmInstall() const { return m_frmInstall.get(); }

private:
    void UnpackFirstRun();
    void LoadCatalogue();
    void WaitForGamePath(PathDialog& dialog);
    void PlaceToolWindows();
    // Reads the pictures of the windows made before the first run unpacked them.
    void ReloadPictures();
    // The part of the screen that windows may take.
    QRect ScreenArea() const;
    // On a first start, a main window just large enough for the windows
    // placed in it, where the screen holds it; otherwise it stays maximised.
    void FitFirstStart(const layout::Rect& windows, int margin);
    // Brings the windows shown in the document area into its view.
    void FitMainWindow();

    ProgramFolders m_folders;
    std::unique_ptr<registry::RegistryView> m_registry;
    shell::ProgramState m_state;
    mapview::MapImage m_image;
    QtHost m_host;
    std::unique_ptr<MdiMain> m_mdiMain;
    std::unique_ptr<InstallWindow> m_frmInstall;
    std::unique_ptr<SplashWindow> m_frmSplash;
};

} // namespace tervale::app
