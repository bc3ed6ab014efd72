#pragma once

#include <filesystem>

namespace tervale::cli {

// The editor's program data folder (where tervale.cfg and the backups live),
// found by the editor's own rule: the folder of the editor's executable when
// the running user may write it, else the user's data folder for the program
// ($XDG_DATA_HOME/Tervale, or ~/.local/share/Tervale). The editor is looked for
// beside tervale-cli (an installed copy) and in the build's app folder beside
// the cli folder; when neither holds it, tervale-cli's own folder stands in.
std::filesystem::path DefaultDataFolder();

// The same rule with the folders given: the editor's folder when writable,
// else the user data folder.
std::filesystem::path DataFolderFor(const std::filesystem::path& editorFolder,
                                    const std::filesystem::path& userDataFolder);

} // namespace tervale::cli
