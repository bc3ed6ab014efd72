#include <QApplication>
#include <QDir>
#include <QStandardPaths>

#include <cstdio>
#include <cstdlib>

#include <filesystem>
#include <memory>
#include <optional>

#include "mapview/FrmMap.h"
#include "registry/WineRegistry.h"
#include "shell/MainModule.h"
#include "shell/ProgramFolder.h"
#include "shell/WindowSystemStart.h"
#include "startup/FontSetUp.h"
#include "startup/PicturePreload.h"
#include "style/CachingStyle.h"

namespace {

namespace fs = std::filesystem;

// The help pages and the first-run pack lie beside the executable in a build,
// and under share/tervale in an installed copy.
fs::path Beside(const fs::path& executableFolder, const std::string& name)
{
    const fs::path installed = executableFolder.parent_path() / "share" / "tervale";
    std::error_code error;
    if (!fs::exists(executableFolder / name, error) && fs::exists(installed / name, error)) {
        return installed;
    }
    return executableFolder;
}

// A testing aid for measuring start-up: the editor quits as soon as the map
// window has painted the level once, asking nothing and writing nothing.
constexpr char QuitAfterFirstPaint[] = "--quit-after-first-paint";

void QuitOnFirstPaint(tervale::app::MainModule& editor)
{
    editor.mdiMain().frmMap()->PictureFront()->OnFirstPaint = [] {
        std::fflush(nullptr);
        std::_Exit(0);
    };
}

} // namespace

int main(int argc, char** argv)
{
    tervale::app::StartFontSetUp();
    std::optional<tervale::app::WindowSystemStartGuard> guard(std::in_place);
    QApplication application(argc, argv);
    guard.reset();
    tervale::app::UseCachingStyle();
    QApplication::setApplicationName("Tervale");
    const fs::path executableFolder = QCoreApplication::applicationDirPath().toStdString();
    tervale::app::ProgramFolders folders;
    folders.Program = tervale::app::ProgramFolder(
        executableFolder, QStandardPaths::writableLocation(QStandardPaths::AppDataLocation).toStdString());
    folders.Help = Beside(executableFolder, "help") / "help";
    tervale::app::CopyFirstRunPack(folders.Program, Beside(executableFolder, "data.kiv"));
    tervale::app::PreloadPictures(tervale::app::StartUpPictures(folders.Program));

    // On the heap rather than the stack: the program's state is large.
    const auto editor = std::make_unique<tervale::app::MainModule>(
        folders, std::make_unique<tervale::registry::WineRegistry>(tervale::registry::WineRegistry::FromEnvironment()));
    if (QCoreApplication::arguments().contains(QLatin1String(QuitAfterFirstPaint))) {
        QuitOnFirstPaint(*editor);
    }
    // Set before the first window is shown, by when its picture is decoded.
    QApplication::setWindowIcon(QIcon(tervale::app::LoadPicture(tervale::app::ProgramIcon)));
    editor->Main();
    if (editor->mdiMain().ProgramEnded()) {
        return 0;
    }
    return QApplication::exec();
}
