// settings get/set and catalogue write/list: the editor's settings files and
// its object catalogue, both in the sectioned settings format. File names are
// matched without regard to case, as the editor matches them.
#include <cstdio>
#include <iostream>
#include <memory>
#include <optional>

#include <nlohmann/json.hpp>

#include "Commands.h"
#include "TerminalText.h"
#include "files/FileSystem.h"
#include "files/TextFile.h"
#include "level/CatalogueFile.h"
#include "settings/SettingsFile.h"
#include "settings/SettingsReader.h"

namespace tervale::cli {
namespace {

// Shared by the four commands, each of which binds only the fields it needs. The default is
// optional so that an empty default can be told from none given.
struct Options {
    std::string file;
    std::string section;
    std::string key;
    std::string value;
    std::optional<std::string> defaultValue;
    bool json = false;
    bool force = false;
};

// Fails the command when the file is missing or cannot be read as a file,
// saying which.
void RequireReadableFile(const std::string& file)
{
    // A missing file is tested for before other read errors so that it gets its own message. The
    // content is dropped; the callers read the file again through the settings or catalogue
    // functions.
    const files::TextFileRead read = files::ReadTextFile(files::ResolvePathNoCase(file));
    if (read.missing) {
        Fail("no file " + file);
    }
    if (!read.ok) {
        Fail("cannot read " + file + ": " + read.error);
    }
}

// Without a default, a value that is not there is an error rather than an
// empty line, so scripts can tell the two apart.
void RunGet(const Options& options)
{
    // With a default the file is not checked first, so this branch raises no error of its own for
    // a missing file and prints whatever the lookup returns.
    if (options.defaultValue) {
        std::cout << settings::ReadSetting(options.file, options.section, options.key, *options.defaultValue) << '\n';
        return;
    }
    RequireReadableFile(options.file);
    const std::string value = settings::ReadSetting(options.file, options.section, options.key, "");
    // An empty result counts as no value, so a key that is present but empty also ends in this
    // error. The names are shown in upper case, the form the command's help says they are turned
    // into.
    if (value.empty()) {
        Fail(options.file + " has no value for " + files::UpperCase(options.key) + " in section " +
             files::UpperCase(options.section));
    }
    std::cout << value << '\n';
}

// Does not ask for a readable file first, since set may create it. Success prints nothing.
void RunSet(const Options& options)
{
    const settings::SettingsResult result =
        settings::WriteSetting(options.file, options.section, options.key, options.value);
    if (!result.ok) {
        Fail(result.error);
    }
}

void RunCatalogueWrite(const Options& options)
{
    // Tested before the catalogue is built, so a refusal leaves the existing file as it was.
    if (files::FileExists(options.file) && !options.force) {
        Fail(options.file + " exists already; add --force to write the built-in catalogue into it");
    }
    level::ObjectCatalogue catalogue;
    catalogue.BuildDefaultCatalogue();
    // Sorted before writing, so the file's own order follows the order that the list command
    // shows.
    catalogue.SortCatalogue();
    level::SilentCatalogueProgress progress;
    const settings::SettingsResult result = level::WriteCatalogue(catalogue, options.file, progress);
    if (!result.ok) {
        Fail(result.error);
    }
    std::cout << "Wrote the built-in catalogue of " << catalogue.Entries().size() << " kinds to " << options.file
              << '\n';
}

// The catalogue as the editor shows it: read, then sorted.
void RunCatalogueList(const Options& options)
{
    // Run first so that a missing or unreadable file is reported as such, before the catalogue
    // reader sees it.
    RequireReadableFile(options.file);
    level::ObjectCatalogue catalogue;
    level::SilentCatalogueProgress progress;
    const settings::SettingsResult result = level::ReadCatalogue(catalogue, options.file, progress);
    if (!result.ok) {
        Fail(result.error);
    }
    // Sorting comes before both outputs, so the printed index is the place in the sorted catalogue
    // and not the place in the file.
    catalogue.SortCatalogue();
    if (options.json) {
        nlohmann::json list = nlohmann::json::array();
        // The upper bound is the last index and not a count, hence the <= here and in the table
        // below.
        for (int n = 0; n <= catalogue.CatalogueUpperBound(); ++n) {
            const level::CatalogueEntry& entry = catalogue.Entry(n);
            list.push_back({{"index", n},
                            {"name", entry.Name},
                            {"unitId1", entry.UnitId1},
                            {"unitId2", entry.UnitId2},
                            {"unitPlayer", entry.UnitPlayer}});
        }
        // Names are 8-bit text; bytes that are not UTF-8 are shown as replacement characters.
        std::cout << JsonText(list);
        return;
    }
    std::cout << "Index  Id1  Id2  Owner  Name\n";
    for (int n = 0; n <= catalogue.CatalogueUpperBound(); ++n) {
        const level::CatalogueEntry& entry = catalogue.Entry(n);
        // Large enough for any four ints: at most 11 characters each, 8 blanks and the closing
        // zero make 53.
        char numbers[64];
        std::snprintf(numbers, sizeof numbers, "%5d  %3d  %3d  %5d  ", n, entry.UnitId1, entry.UnitId2,
                      entry.UnitPlayer);
        // The name comes from the file and has no length limit here, so it stays out of the fixed
        // buffer and is escaped before it reaches the terminal.
        std::cout << numbers << TerminalText(entry.Name) << '\n';
    }
}

} // namespace

void AddSettingsCommands(CLI::App& app)
{
    // One options object serves both command groups. Each callback copies the shared pointer,
    // because it runs during parsing, after this function has returned.
    auto options = std::make_shared<Options>();

    auto* settings = app.add_subcommand("settings", "Read or change a key of a settings file such as tervale.cfg");
    // Exactly one subcommand must follow; the bare group name is a usage error.
    settings->require_subcommand(1);
    // Capturing by reference is enough here, since this helper is called only while the function
    // runs. It also fixes the order of the positionals, so VALUE, added later by set, comes after
    // KEY.
    const auto place = [&options](CLI::App* command) {
        command->add_option("FILE", options->file, "Settings file")->required();
        command->add_option("SECTION", options->section, "Section name (turned into upper case)")->required();
        command->add_option("KEY", options->key, "Key (turned into upper case)")->required();
    };
    auto* get = settings->add_subcommand("get", "Print the value of a key");
    place(get);
    get->add_option("--default", options->defaultValue, "Print this when the key has no value");
    get->callback([options] { RunGet(*options); });
    auto* set = settings->add_subcommand("set", "Set the value of a key, creating the file when missing");
    place(set);
    // Required means the argument must be present; an explicitly empty one still counts as given.
    set->add_option("VALUE", options->value, "New value (may be empty)")->required();
    set->callback([options] { RunSet(*options); });

    auto* catalogue = app.add_subcommand("catalogue", "Write or list an object catalogue such as objects.ini");
    catalogue->require_subcommand(1);
    auto* write = catalogue->add_subcommand("write", "Write the built-in catalogue, sorted, into a file");
    write->add_option("FILE", options->file, "Catalogue file")->required();
    write->add_flag("--force", options->force, "Write into an existing file (its catalogue keys are replaced)");
    write->callback([options] { RunCatalogueWrite(*options); });
    auto* list = catalogue->add_subcommand("list", "List a catalogue file's kinds in the editor's order");
    list->add_option("FILE", options->file, "Catalogue file")->required();
    list->add_flag("--json", options->json, "Print JSON");
    list->callback([options] { RunCatalogueList(*options); });
}

} // namespace tervale::cli
