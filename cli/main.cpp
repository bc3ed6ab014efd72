// tervale-cli: the level editor's engine without a window.
#include <iostream>

#include <CLI/CLI.hpp>

#include "CommandLine.h"
#include "Commands.h"

int main(int argc, char** argv)
{
    // It is installed before app is built, so it is already in place while the commands are being
    // added.
    tervale::cli::InstallLastResortHandler();
    CLI::App app{"Tervale's level tools without a window.", "tervale-cli"};
    // Exactly one subcommand is required, so running tervale-cli bare is a parse error.
    app.require_subcommand(1);
    tervale::cli::AddLevelCommands(app);
    tervale::cli::AddSettingsCommands(app);
    tervale::cli::AddPackCommands(app);
    tervale::cli::AddTerrainCommands(app);
    tervale::cli::AddPreviewCommands(app);
    tervale::cli::AddHeightmapCommands(app);
    tervale::cli::AddBackupCommands(app);
    tervale::cli::AddFairnessCommands(app);
    tervale::cli::AddSculptCommands(app);
    tervale::cli::AddObjectCommands(app);
    // The value returned here becomes the process's exit code.
    return tervale::cli::RunCommandLine(app, argc, argv, std::cerr);
}
