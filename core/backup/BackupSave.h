#pragma once

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "level/Level.h"
#include "level/LevelFiles.h"
#include "shell/Host.h"

namespace tervale::backup {

// What the editor's Save calls instead of level::SaveLevel: the pair the save
// replaces is backed up first (see LevelBackups.h), then the level is saved.

struct BackupDecision {
    bool goOn = false;                // whether the save is to go on
    std::string made;                 // the backup's name, empty when none was made
    std::string error;                // why there is no backup, when one failed
    std::vector<std::string> notices; // what else the backup did (a killed save settled)
};

// Backs up the level's pair before a save replaces it, keeping as many backups
// as tervale.cfg in the data folder says. A backup that worked or was not
// needed lets the save go on. A failed one is never passed over in silence: the
// host asks "The backup of LEVEL could not be made: REASON. Save anyway?" (Yes,
// No), and the save goes on only after Yes.
BackupDecision BackupBeforeSave(const std::string& levelPath, const std::filesystem::path& dataFolder,
                                shell::Host& host,
                                std::chrono::system_clock::time_point when = std::chrono::system_clock::now());

// level::SaveLevel after BackupBeforeSave. When the user declines to save
// without a backup, nothing is written and the result is not ok, its error
// naming the backup's failure (the question was the message; no other is
// shown). The backup's notices come first among the save's. A level opened
// for viewing (Level::ReadOnly) is neither backed up nor saved: the message
// "PATH is read-only: use Save As" says so.
level::FileResult SaveLevelWithBackup(const std::string& path, level::Level& level, shell::Host& host,
                                      const std::filesystem::path& dataFolder);

// level::SaveLevelAs after backing up the pair at the new path when one stands
// there (replacing it is the caller's question, asked before).
level::FileResult SaveLevelAsWithBackup(const std::string& newPath, level::Level& level, shell::Host& host,
                                        const std::filesystem::path& dataFolder);

} // namespace tervale::backup
