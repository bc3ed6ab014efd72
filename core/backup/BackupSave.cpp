/*
 * Puts a backup in front of Save and Save As. Both ask BackupBeforeSave for a decision, return a
 * failed result without saving when it says not to go on, and otherwise run the level's own save
 * and put the backup's notices ahead of that save's. The backup has to come first because it
 * copies the pair on disk that the save is about to replace.
 */
#include "backup/BackupSave.h"

#include "backup/LevelBackups.h"
#include "files/TextFile.h"
#include "level/HdrFormat.h"
#include "level/LevelPairCommands.h"

namespace tervale::backup {
namespace fs = std::filesystem;

namespace {

const std::string AppTitle = "Tervale";

// A level path typed with its extension means the level.
std::string WithoutExtension(const std::string& path)
{
    // Case does not matter: "ISLE.dat" becomes "ISLE". Both extensions are four characters long,
    // hence the 4 below; another ending, as in "isle.2", stays part of the name.
    const std::string extension = files::UpperCase(fs::path(path).extension().string());
    return extension == ".DAT" || extension == ".HDR" ? path.substr(0, path.size() - 4) : path;
}

level::FileResult Declined(const BackupDecision& decision, const std::string& path)
{
    return level::FileResult{false, "the backup of " + path + " could not be made (" + decision.error + ")",
                             decision.notices};
}

level::FileResult WithNotices(level::FileResult result, std::vector<std::string> notices)
{
    notices.insert(notices.end(), result.notices.begin(), result.notices.end());
    result.notices = std::move(notices);
    return result;
}

} // namespace

BackupDecision BackupBeforeSave(const std::string& levelPath, const fs::path& dataFolder, shell::Host& host,
                                std::chrono::system_clock::time_point when)
{
    BackupResult backup = BackUpLevel(levelPath, dataFolder, BackupLimit(dataFolder), when);
    // goOn starts as backup.ok, which is also true when no backup was needed; made is then empty.
    // The error is copied, not moved, because the question below still uses it.
    BackupDecision decision{backup.ok, backup.made, backup.error, std::move(backup.notices)};
    if (!backup.ok) {
        const shell::MessageAnswer answer =
            host.ShowMessage("The backup of " + levelPath + " could not be made: " + backup.error + ". Save anyway?",
                             AppTitle, shell::MessageButtons::YesNo);
        decision.goOn = answer == shell::MessageAnswer::Yes;
    }
    return decision;
}

level::FileResult SaveLevelWithBackup(const std::string& path, level::Level& level, shell::Host& host,
                                      const fs::path& dataFolder)
{
    // Checked before the backup, so a refused save cannot add a backup that pushes an older one
    // out.
    if (level.ReadOnly) {
        const std::string refusal = path + " is read-only: use Save As";
        host.ShowMessage(refusal, AppTitle, shell::MessageButtons::Ok);
        return level::FileResult{false, refusal, {}};
    }
    // A save that its level variables stop writes nothing, so it needs no backup.
    if (level::hdr::EncodeHeader(level.Header, level::PlayerCount(level.Objects)).problem) {
        return level::SaveLevel(path, level, host);
    }
    BackupDecision decision = BackupBeforeSave(path, dataFolder, host);
    if (!decision.goOn) {
        return Declined(decision, path);
    }
    return WithNotices(level::SaveLevel(path, level, host), std::move(decision.notices));
}

level::FileResult SaveLevelAsWithBackup(const std::string& newPath, level::Level& level, shell::Host& host,
                                        const fs::path& dataFolder)
{
    // The stripped path serves the backup and its messages; SaveLevelAs below still gets newPath
    // as it was typed.
    const std::string path = WithoutExtension(newPath);
    BackupDecision decision = BackupBeforeSave(path, dataFolder, host);
    if (!decision.goOn) {
        return Declined(decision, path);
    }
    // ReadOnly is not tested in this function, since Save As is the way out that
    // SaveLevelWithBackup offers for such a level.
    return WithNotices(level::SaveLevelAs(newPath, level, host), std::move(decision.notices));
}

} // namespace tervale::backup
