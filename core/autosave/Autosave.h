#pragma once

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>

#include "level/Level.h"

namespace tervale::autosave {

// While a level has unsaved changes the editor writes it every few minutes to
// "autosave/NAME.DAT" and "NAME.HDR" in its data folder (where tervale.cfg
// lives), never over the level itself, with "NAME.level" naming the level the
// pair belongs to. A clean exit and every save remove it; one found at start-up
// that is newer than its level is what a crash left behind.
struct AutosaveFiles {
    std::filesystem::path Dat;
    std::filesystem::path Hdr;
    std::filesystem::path Owner; // one line: the level's path without extension
    std::string Base;            // Dat and Hdr without extension, as a level path
};

// The minutes between autosaves unless OPTIONS/AUTOSAVEMINUTES says otherwise; 0 turns them off.
inline constexpr int DefaultMinutes = 2;

AutosaveFiles FilesFor(const std::filesystem::path& dataFolder, const std::string& levelPath);

// Writes the level as a pair of its own, its uninterpreted bytes taken from the
// level's files as they are now. Returns the reason when it could not.
std::string Write(const std::filesystem::path& dataFolder, const level::Level& level);

// Removes a level's autosave, if any.
void Remove(const std::filesystem::path& dataFolder, const std::string& levelPath);

// An autosave a crash left for a level: whole, made for that level, and newer
// than the level's .DAT (or the level has none). One whose files do not have
// a level's sizes (level::PairDamage) is damaged: it is found, so the user
// hears of it, but not recovered.
struct Recovery {
    AutosaveFiles Files;
    std::filesystem::file_time_type Time;
    std::string Damage; // why the pair is damaged, empty when it is not
};
std::optional<Recovery> FindRecovery(const std::filesystem::path& dataFolder, const std::string& levelPath);

// "The autosave of PATH is damaged (REASON): it was not recovered"
std::string DamagedMessage(const std::string& levelPath, const std::string& damage);

// "Tervale did not close properly. Recover the unsaved changes to PATH from TIME?"
std::string RecoveryQuestion(const std::string& levelPath, std::filesystem::file_time_type time);

} // namespace tervale::autosave
