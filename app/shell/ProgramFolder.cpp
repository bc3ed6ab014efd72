/*
 * Picks the executable's folder if access() reports it writable, otherwise the data folder, whose
 * path is returned even when creating it reports an error.
 */
#include "shell/ProgramFolder.h"

#include <system_error>

#include <unistd.h>

namespace tervale::app {

std::filesystem::path ProgramFolder(const std::filesystem::path& executableFolder,
                                    const std::filesystem::path& userDataFolder)
{
    if (::access(executableFolder.c_str(), W_OK) == 0) {
        return executableFolder;
    }
    std::error_code error;
    std::filesystem::create_directories(userDataFolder, error);
    return userDataFolder;
}

} // namespace tervale::app
