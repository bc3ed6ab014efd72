#pragma once

#include <filesystem>

namespace tervale::app {

// Where the program keeps its own files ("tervale.cfg", "objects.ini", the
// first-run pack and the pictures it unpacks): the folder of the executable,
// or, when that folder cannot be written (an installed copy), the user's data
// folder for the program, which is created when missing.
std::filesystem::path ProgramFolder(const std::filesystem::path& executableFolder,
                                    const std::filesystem::path& userDataFolder);

} // namespace tervale::app
