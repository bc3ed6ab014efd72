// backups list and restore: the copies of a level's pair that the editor makes
// before each save, in "backups/NAME/" of the editor's data folder. Restoring
// is a save, so the pair it replaces is backed up first; no other command
// makes backups.
#include <iostream>
#include <memory>
#include <optional>

#include <nlohmann/json.hpp>

#include "Commands.h"
#include "DataFolder.h"
#include "TerminalText.h"
#include "backup/BackupRestore.h"
#include "backup/LevelBackups.h"

namespace tervale::cli {
namespace {

// One object serves both subcommands: list fills json, restore fills time and force, and both fill
// level and data.
struct Options {
    std::string level;
    std::string time;
    // Unset until --data is given, which is how DataFolder tells a chosen folder from the default;
    // a chosen one skips the test for writing in DataFolderFor.
    std::optional<std::string> data;
    bool json = false;
    bool force = false;
};

std::filesystem::path DataFolder(const Options& options)
{
    return options.data ? std::filesystem::path(*options.data) : DefaultDataFolder();
}

// Answers the question of a failed backup with Yes only when --force says so.
class RestoreHost final : public shell::SilentHost {
public:
    explicit RestoreHost(bool force) : m_force(force) {}
    shell::MessageAnswer ShowMessage(const std::string& text, const std::string& title,
                                     shell::MessageButtons buttons) override
    {
        // SilentHost still gets the message, but its answer is dropped for the one chosen below.
        SilentHost::ShowMessage(text, title, buttons);
        // A message with only an Ok button asks nothing, so m_asked stays as it was and RunRestore
        // gives no hint about --force because of it.
        if (buttons == shell::MessageButtons::Ok) {
            return shell::MessageAnswer::Ok;
        }
        m_asked = true;
        return m_force ? shell::MessageAnswer::Yes : shell::MessageAnswer::No;
    }
    bool Asked() const { return m_asked; }

private:
    bool m_force;
    bool m_asked = false;
};

void RunList(const Options& options)
{
    const std::filesystem::path data = DataFolder(options);
    // Used only in the output; ListBackups works from the data folder and the level, not from this
    // path.
    const std::filesystem::path folder = backup::BackupFolder(data, options.level);
    const std::vector<backup::BackupEntry> backups = backup::ListBackups(data, options.level);
    if (options.json) {
        nlohmann::ordered_json list = nlohmann::ordered_json::array();
        for (const backup::BackupEntry& entry : backups) {
            nlohmann::ordered_json item{{"time", entry.time}, {"path", entry.LevelPath()}};
            // A default-constructed ordered_json is null, so a backup that holds only its .DAT
            // prints a number for datBytes and null for hdrBytes, which a script can tell from a
            // file of 0 bytes.
            item["datBytes"] = entry.dat.empty() ? nlohmann::ordered_json() : nlohmann::ordered_json(entry.datSize);
            item["hdrBytes"] = entry.hdr.empty() ? nlohmann::ordered_json() : nlohmann::ordered_json(entry.hdrSize);
            item["damaged"] = entry.damage.empty() ? nlohmann::ordered_json() : nlohmann::ordered_json(entry.damage);
            list.push_back(std::move(item));
        }
        // An empty list is printed as well, with "backups" as [], so --json gives a document
        // whether or not there are backups.
        std::cout << JsonText(nlohmann::ordered_json{
            {"level", options.level}, {"folder", folder.string()}, {"backups", std::move(list)}});
        return;
    }
    if (backups.empty()) {
        std::cout << "No backups of " << TerminalText(options.level) << " in " << TerminalText(folder.string()) << '\n';
        return;
    }
    std::cout << "Backups of " << TerminalText(options.level) << " in " << TerminalText(folder.string())
              << ", oldest first:\n";
    for (const backup::BackupEntry& entry : backups) {
        // An empty path marks a file the backup lacks: it shows as missing, while a file without
        // content shows as 0.
        const auto size = [](const std::filesystem::path& file, std::uintmax_t bytes) {
            return file.empty() ? std::string("missing") : std::to_string(bytes);
        };
        std::cout << entry.time << "  .DAT " << size(entry.dat, entry.datSize) << "  .HDR "
                  << size(entry.hdr, entry.hdrSize)
                  << (entry.damage.empty() ? std::string() : "  damaged: " + TerminalText(entry.damage)) << '\n';
    }
}

void RunRestore(const Options& options)
{
    const std::filesystem::path data = DataFolder(options);
    std::string time = options.time;
    // The word latest is turned into a real name here, so RestoreBackup and the closing line both
    // get the name of one certain backup.
    if (time == "latest") {
        const std::vector<backup::BackupEntry> backups = backup::ListBackups(data, options.level);
        if (backups.empty()) {
            Fail("there is no backup of " + options.level + " in " +
                 backup::BackupFolder(data, options.level).string());
        }
        // The list runs oldest first, so its last entry is the newest: of 20261213-142501 and
        // 20261214-090000 it is the second. The check for an empty list has to come first, since
        // back() needs an element.
        time = backups.back().time;
    } else if (!backup::IsBackupName(time)) {
        FailUsage("TIME is a backup's name as backups list shows it (such as 20261213-142501) or latest, not " + time);
    }
    RestoreHost host(options.force);
    const level::FileResult result = backup::RestoreBackup(options.level, time, data, host);
    // Printed before the result is looked at, so that the notices of a failed restore are shown
    // too.
    for (const std::string& notice : result.notices) {
        std::cerr << "tervale-cli: " << notice << '\n';
    }
    if (!result.ok) {
        // The hint appears only when a question was answered No for want of --force. With --force
        // the answer was Yes, so the failure has another cause and the hint would mislead.
        Fail(result.error + (host.Asked() && !options.force ? "; add --force to restore without that backup" : ""));
    }
    std::cout << "Restored " << options.level << " from the backup " << time << '\n';
}

} // namespace

void AddBackupCommands(CLI::App& app)
{
    // The callbacks run while the command line is parsed, after this function has returned; their
    // copies of the pointer keep the fields alive that CLI11 writes into.
    auto options = std::make_shared<Options>();
    auto* backups = app.add_subcommand("backups", "List or restore the backups the editor makes before each save");
    backups->require_subcommand(1);
    // Capturing the pointer by reference is enough here, as this lambda is called only inside this
    // function, unlike the callbacks.
    const auto common = [&options](CLI::App* command) {
        AddLevelArgument(*command, options->level);
        command->add_option("--data", options->data,
                            "The editor's data folder, where tervale.cfg and backups/ are (default: the editor's)");
    };
    auto* list = backups->add_subcommand("list", "List a level's backups, oldest first");
    common(list);
    list->add_flag("--json", options->json, "Print JSON");
    list->callback([options] { RunList(*options); });

    auto* restore = backups->add_subcommand(
        "restore", "Put a backup back as the level's pair, after backing up the pair it replaces");
    // Has to come before TIME is added: CLI11 fills positional arguments in the order they were
    // added, so "restore t1 latest" reads t1 as the level.
    common(restore);
    restore->add_option("TIME", options->time, "The backup's name as list shows it, or latest")->required();
    restore->add_flag("--force", options->force, "Restore even when the replaced pair cannot be backed up");
    restore->callback([options] { RunRestore(*options); });
}

} // namespace tervale::cli
