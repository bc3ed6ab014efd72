#pragma once

#include <chrono>
#include <filesystem>
#include <string>

#include "level/LevelFiles.h"
#include "shell/Host.h"

namespace tervale::backup {

// Puts a backup (its name, as ListBackups gives it) back as the level's pair.
// Restoring is itself a save, so the pair it replaces is backed up first, as
// BackupBeforeSave does (a failed backup asks whether to go on). Each file the
// backup holds replaces the level's file whole with the backup's bytes; a file
// the backup lacks is left as it is. The pair changes as one: the new .DAT
// waits flushed beside the old one under the save journal while the .HDR is
// replaced, so a failure puts the old .HDR back and leaves the pair as it was,
// and a kill is settled by the next load like a killed save. The result's
// notices name the backup of the replaced pair; a failure is shown in a
// message and named in the error. A damaged backup (BackupEntry::damage) is
// not restored and nothing is backed up or written: the message and the error
// say "The backup TIME of PATH is damaged (REASON)".
level::FileResult RestoreBackup(const std::string& levelPath, const std::string& time,
                                const std::filesystem::path& dataFolder, shell::Host& host,
                                std::chrono::system_clock::time_point when = std::chrono::system_clock::now());

} // namespace tervale::backup
