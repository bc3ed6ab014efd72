/*
 * Checks whether a folder holds the game, reads the folder recorded in the registry and stores the
 * one the user confirms. The three functions are independent: confirming stores the text without
 * validating it.
 */
#include "shell/GameFolder.h"

#include "files/TextFile.h"

namespace tervale::shell {

PathValidation ValidatePath(std::string path)
{
    if (!path.ends_with('/')) {
        path.push_back('/');
    }
    const bool found = files::FileExists(path + GameExecutable);
    return {found, std::string(GameExecutable) + (found ? " found!" : " not found!")};
}

RecordedGameFolder LookUpGameFolder(const registry::RegistryView& registry)
{
    RecordedGameFolder folder;
    folder.KeyFound = registry::KeyExists(registry, registry::RegistryRoot::LocalMachine, GameRegistryKey);
    if (folder.KeyFound) {
        // Read only when the key exists. An empty value bypasses HostPath, so Path stays empty
        // while KeyFound remains true.
        const std::string recorded =
            registry::GetValue(registry, registry::RegistryRoot::LocalMachine, GameRegistryKey, GameRegistryValue);
        folder.Path = recorded.empty() ? std::string() : registry.HostPath(recorded);
    }
    return folder;
}

settings::SettingsResult ConfirmGamePath(std::string& gamePath, const std::filesystem::path& programFolder,
                                         const std::string& typed)
{
    gamePath = typed;
    return settings::WriteSetting(programFolder / SettingsFileName, GamePathSection, GamePathKey, typed);
}

} // namespace tervale::shell
