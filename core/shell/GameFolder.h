#pragma once

#include <filesystem>
#include <string>

#include "registry/Registry.h"
#include "settings/SettingsFile.h"

namespace tervale::shell {

// Where the game's installer records its install folder.
inline constexpr char GameRegistryKey[] = "software\\quillfen productions ltd\\quarrow: the beginning";
inline constexpr char GameRegistryValue[] = "installpath";
// A folder is taken as the game's only when it holds this file.
inline constexpr char GameExecutable[] = "d3dquarr.exe";
inline constexpr char GameNotInstalledMessage[] =
    "Quarrow 3: The Beginning must be installed in order to use Tervale!!! Installpath not found!";
// The settings file in the program's folder, and where it keeps the game folder.
inline constexpr char SettingsFileName[] = "tervale.cfg";
inline constexpr char GamePathSection[] = "options";
inline constexpr char GamePathKey[] = "path";

// What the game folder dialog shows for a candidate folder.
struct PathValidation {
    bool Found = false;  // whether OK may be pressed
    std::string Message; // "d3dquarr.exe found!" or "d3dquarr.exe not found!"
};

// Tests a folder as typed: a separator is appended when it lacks one, then the
// game's executable is looked for in it, its name matched without regard to
// case. An empty text tests the root folder.
PathValidation ValidatePath(std::string path);

// What the dialog finds in the registry when it loads.
struct RecordedGameFolder {
    bool KeyFound = false; // false: the game is not installed, and the dialog says so
    std::string Path;      // the recorded folder on this machine; empty when it cannot be read
};

RecordedGameFolder LookUpGameFolder(const registry::RegistryView& registry);

// The dialog's OK: the game folder becomes the text exactly as typed (start-up
// adds the separator when it derives the levels folder) and is written to the
// settings file of the program's folder, also when it has not changed.
// GamePath is set even when the write fails; the result tells.
[[nodiscard]] settings::SettingsResult
ConfirmGamePath(std::string& gamePath, const std::filesystem::path& programFolder, const std::string& typed);

} // namespace tervale::shell
