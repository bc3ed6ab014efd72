#pragma once

#include <string>

#include <CLI/CLI.hpp>

namespace tervale::cli {

// Each group of subcommands adds itself to the application. A subcommand does
// its work in its callback and ends in Fail when it cannot: the message goes to
// standard error and the program exits with status 1.
void AddLevelCommands(CLI::App& app);
void AddSettingsCommands(CLI::App& app);
void AddPackCommands(CLI::App& app);
void AddTerrainCommands(CLI::App& app);
void AddPreviewCommands(CLI::App& app);
void AddHeightmapCommands(CLI::App& app);

[[noreturn]] void Fail(const std::string& message);

} // namespace tervale::cli
