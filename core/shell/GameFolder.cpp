#include "shell/GameFolder.h"

#include "shell/TextFile.h"

namespace tervale::shell {

PathValidation ValidatePath(std::string path)
{
    if (!path.ends_with('/')) {
        path.push_back('/');
    }
    const bool found = FileExists(path + GameExecutable);
    return {found, std::string(GameExecutable) + (found ? " found!" : " not found!")};
}

RecordedGameFolder LookUpGameFolder(const RegistryView& registry)
{
    RecordedGameFolder folder;
    folder.KeyFound = KeyExists(registry, RegistryRoot::LocalMachine, GameRegistryKey);
    if (folder.KeyFound) {
        const std::string recorded = GetValue(registry, RegistryRoot::LocalMachine, GameRegistryKey, GameRegistryValue);
        folder.Path = recorded.empty() ? std::string() : registry.HostPath(recorded);
    }
    return folder;
}

SettingsResult ConfirmGamePath(std::string& gamePath, const std::filesystem::path& programFolder,
                               const std::string& typed)
{
    gamePath = typed;
    return WriteSetting(programFolder / SettingsFileName, GamePathSection, GamePathKey, typed);
}

} // namespace tervale::shell
