#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace tervale::backup {

// Before a save replaces a level's pair, the old pair is copied into
// "backups/NAME/" in the program's data folder (the folder of tervale.cfg),
// where NAME is the level's file name without extension. Each copy is an
// ordinary level pair named after the local time it was made,
// "YYYYMMDD-HHMMSS.DAT" and ".HDR"; a second copy within the same second gets
// "-2", then "-3"... The newest copies of each level are kept, as many as
// OPTIONS/BACKUPS of tervale.cfg says (10 when unset; 0 makes none and removes
// none). Levels of the same name in different folders share one folder of
// backups.

inline constexpr int DefaultLimit = 10;

// The number of backups to keep for each level: OPTIONS/BACKUPS of the
// tervale.cfg in the data folder, or DefaultLimit when the file or the key is
// missing or the value is not a whole number from 0 up.
int BackupLimit(const std::filesystem::path& dataFolder);

// The folder that holds the backups of a level (its path without extension),
// matched without regard to case like the level's own files.
std::filesystem::path BackupFolder(const std::filesystem::path& dataFolder, const std::string& levelPath);

// One backup of a level.
struct BackupEntry {
    std::string time;          // its name: "20261213-142501", or "20261213-142501-2" for a second in that second
    std::filesystem::path dat; // empty when the backup has no .DAT
    std::filesystem::path hdr; // empty when the backup has no .HDR
    std::uintmax_t datSize = 0;
    std::uintmax_t hdrSize = 0;
    // Why the backup is damaged, empty when it is not: a file it holds does
    // not have a level's size (level::PairDamage). A file it lacks is no
    // damage, since a backup copies only the files the level had.
    std::string damage;
    // The backup as a level path (without extension), for opening it.
    std::string LevelPath() const;
};

// The backups of a level, oldest first. Files in the folder whose names are
// not those of a backup are no backups and are left out.
std::vector<BackupEntry> ListBackups(const std::filesystem::path& dataFolder, const std::string& levelPath);

// Whether a text has the form of a backup's name ("20261213-142501", "20261213-142501-2").
bool IsBackupName(const std::string& name);

// The backup of that name, or nothing.
const BackupEntry* FindBackup(const std::vector<BackupEntry>& backups, const std::string& time);

struct BackupResult {
    bool ok = false;
    std::string error;                // the reason when not ok
    std::string made;                 // the new backup's name ("20261213-142501"), empty when none was needed
    std::vector<std::string> removed; // the names of the old backups the limit removed
    std::vector<std::string> notices; // what else was done (a killed save of the level settled)
};

// The name a backup made at that local time gets in a folder that already
// holds others: "YYYYMMDD-HHMMSS", or "-N" added when that second has backups,
// N one past the highest of them (the first counts as 1), so the new name
// always sorts last.
std::string BackupName(const std::filesystem::path& folder, std::chrono::system_clock::time_point when);

// Copies the level's pair as it stands into a new backup (each file written
// whole through a temporary and renamed in), then removes the oldest backups
// past the limit. A pair killed in the middle of a save is settled first, so
// the copy is always the whole old pair or the whole new one. Makes nothing,
// successfully, when the limit is 0, when neither file exists (a new level) and
// when the newest backup already holds the pair byte for byte; copies only the
// file that exists when one is missing.
BackupResult BackUpLevel(const std::string& levelPath, const std::filesystem::path& dataFolder, int limit,
                         std::chrono::system_clock::time_point when = std::chrono::system_clock::now());

// Whether the level is itself a backup in the data folder (saving one makes no
// backup of it).
bool IsBackup(const std::string& levelPath, const std::filesystem::path& dataFolder);

} // namespace tervale::backup
