#pragma once

#include <string>

#include <CLI/CLI.hpp>

#include "ArgumentChecks.h"

namespace tervale::cli {

// Each group of subcommands adds itself to the application. A subcommand does
// its work in its callback and ends in Fail when it cannot: the message goes to
// standard error and the program exits with status 1. A value that CLI11 cannot
// check by itself (letters of a set, options that do not go together) ends in
// FailUsage: a usage error like any other, with status 2.
void AddLevelCommands(CLI::App& app);
void AddSettingsCommands(CLI::App& app);
void AddPackCommands(CLI::App& app);
void AddTerrainCommands(CLI::App& app);
void AddPreviewCommands(CLI::App& app);
void AddHeightmapCommands(CLI::App& app);
void AddBackupCommands(CLI::App& app);
void AddFairnessCommands(CLI::App& app);
void AddSculptCommands(CLI::App& app);
void AddObjectCommands(CLI::App& app);

[[noreturn]] void Fail(const std::string& message);
[[noreturn]] void FailUsage(const std::string& message);

} // namespace tervale::cli
