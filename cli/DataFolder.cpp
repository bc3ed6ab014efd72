/*
 * Picks the data folder in two steps: EditorFolder locates the editor through the running
 * executable, then DataFolderFor keeps that folder if it is writable or falls back to the one
 * built from the environment.
 */
#include "DataFolder.h"

#include <cstdlib>
#include <system_error>

#include <unistd.h>

namespace tervale::cli {
namespace fs = std::filesystem;

namespace {

fs::path UserDataFolder()
{
    const char* xdg = std::getenv("XDG_DATA_HOME");
    // A relative or empty XDG_DATA_HOME is ignored, as the XDG rules ask.
    if (xdg != nullptr && fs::path(xdg).is_absolute()) {
        return fs::path(xdg) / "Tervale";
    }
    const char* home = std::getenv("HOME");
    return fs::path(home != nullptr ? home : "") / ".local" / "share" / "Tervale";
}

fs::path EditorFolder()
{
    std::error_code error;
    const fs::path executable = fs::read_symlink("/proc/self/exe", error);
    if (error) {
        return fs::current_path(error);
    }
    const fs::path own = executable.parent_path();
    // From /b/cli the candidates are /b/cli, then /b/app.
    for (const fs::path& folder : {own, own.parent_path() / "app"}) {
        if (fs::is_regular_file(folder / "tervale", error)) {
            return folder;
        }
    }
    return own;
}

} // namespace

fs::path DataFolderFor(const fs::path& editorFolder, const fs::path& userDataFolder)
{
    return ::access(editorFolder.c_str(), W_OK) == 0 ? editorFolder : userDataFolder;
}

fs::path DefaultDataFolder()
{
    return DataFolderFor(EditorFolder(), UserDataFolder());
}

} // namespace tervale::cli
