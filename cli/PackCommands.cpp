// pack list, add and extract: the commands on packed resource files such as
// data.kiv. Listing and extracting never create or change a pack; adding
// creates a missing one.
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <memory>
#include <optional>

#include <nlohmann/json.hpp>

#include "Commands.h"
#include "TerminalText.h"
#include "files/FileSystem.h"
#include "pack/FileEngine.h"

namespace tervale::cli {
namespace {

namespace fs = std::filesystem;

struct Options {
    std::string pack;
    std::string file;
    std::string name;
    std::optional<std::string> storedName;
    std::string dest;
    bool json = false;
};

// Opens a pack that must exist already, so that reading it never writes one.
void OpenExisting(pack::FileEngine& engine, const std::string& pack)
{
    const pack::PackResult opened = engine.OpenPack(pack, pack::MissingPack::Refuse);
    engine.ClosePack();
    if (!opened.Ok()) {
        Fail(opened.Error);
    }
}

// One stored file as the JSON listing shows it.
nlohmann::json EntryJson(std::size_t index, const pack::PackEntry& entry)
{
    return {{"index", index},          {"name", entry.Name()},       {"date", entry.DateAdded},
            {"time", entry.TimeAdded}, {"offset", entry.DataOffset}, {"size", entry.DataSize}};
}

// The listing as one JSON document, written an entry at a time so that a
// directory of any size never becomes a document in memory. The text is the
// one the whole document would print as: {"entries": [...], "upperBound": N}.
void PrintJsonList(const pack::FileEngine& engine)
{
    const auto& entries = engine.PackEntries();
    std::cout << "{\n  \"entries\": [";
    bool first = true;
    for (std::size_t i = 0; i < entries.size(); ++i) {
        if (entries[i].IsFree()) {
            continue;
        }
        std::cout << (first ? "\n" : ",\n");
        first = false;
        const std::string text = JsonText(EntryJson(i, entries[i]));
        // Each line of the entry's own text, indented to its depth in the document.
        for (std::size_t start = 0; start + 1 < text.size();) {
            const std::size_t end = text.find('\n', start);
            std::cout << (start == 0 ? "    " : "\n    ") << std::string_view(text).substr(start, end - start);
            start = end + 1;
        }
    }
    std::cout << (first ? "]" : "\n  ]") << ",\n  \"upperBound\": " << engine.PackUpperBound() << "\n}\n";
}

void RunList(const Options& options)
{
    pack::FileEngine engine;
    OpenExisting(engine, options.pack);
    if (options.json) {
        PrintJsonList(engine);
        return;
    }
    const auto& entries = engine.PackEntries();
    std::size_t used = 0;
    std::cout << "Index  Date        Time        Offset        Size  Name\n";
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const pack::PackEntry& entry = entries[i];
        if (entry.IsFree()) {
            continue;
        }
        ++used;
        // The stored date and time are cut to their columns before escaping, so an escape is never cut.
        const std::string date = TerminalText(std::string_view(entry.DateAdded).substr(0, 10));
        const std::string time = TerminalText(std::string_view(entry.TimeAdded).substr(0, 8));
        char numbers[192];
        std::snprintf(numbers, sizeof numbers, "%5zu  %-10s  %-8s  %10d  %10d  ", i, date.c_str(), time.c_str(),
                      entry.DataOffset, entry.DataSize);
        std::cout << numbers << TerminalText(entry.Name()) << '\n';
    }
    std::cout << used << " of " << entries.size() << " entries used\n";
}

void RunAdd(const Options& options)
{
    const std::string name = options.storedName.value_or(fs::path(options.file).filename().string());
    pack::FileEngine engine;
    const pack::PackResult added = engine.AddFile(options.pack, options.file, name);
    switch (added.Outcome) {
    case pack::PackOutcome::Failed: Fail(added.Error);
    case pack::PackOutcome::AlreadyStored: Fail(options.pack + " holds a file named " + name + " already");
    default: break;
    }
    std::cout << "Added " << options.file << " to " << options.pack << " as " << name << '\n';
}

void RunExtract(const Options& options)
{
    pack::FileEngine engine;
    const pack::PackResult extracted =
        engine.ExtractFile(options.pack, options.name, options.dest, pack::MissingPack::Refuse);
    switch (extracted.Outcome) {
    case pack::PackOutcome::Failed: Fail(extracted.Error);
    case pack::PackOutcome::NotFound: Fail(options.pack + " holds no file named " + options.name);
    default: break;
    }
    std::cout << "Wrote " << options.name << " from " << options.pack << " to " << options.dest << '\n';
}

} // namespace

void AddPackCommands(CLI::App& app)
{
    auto options = std::make_shared<Options>();

    auto* pack = app.add_subcommand("pack", "List, add to or extract from a packed resource file such as data.kiv");
    pack->require_subcommand(1);

    auto* list = pack->add_subcommand("list", "List the stored files: name, date, time, offset and size");
    list->add_option("PACK", options->pack, "Pack file")->required();
    list->add_flag("--json", options->json, "Print JSON");
    list->callback([options] { RunList(*options); });

    auto* add = pack->add_subcommand("add", "Store a file in a pack, creating the pack when missing");
    add->add_option("PACK", options->pack, "Pack file")->required();
    add->add_option("FILE", options->file, "File to store")->required();
    add->add_option("--name", options->storedName, "Stored name (the file's own name when not given)");
    add->callback([options] { RunAdd(*options); });

    auto* extract = pack->add_subcommand("extract", "Write a stored file, found by name without regard to case");
    extract->add_option("PACK", options->pack, "Pack file")->required();
    extract->add_option("NAME", options->name, "Stored name")->required();
    extract->add_option("DEST", options->dest, "File to write")->required();
    extract->callback([options] { RunExtract(*options); });
}

} // namespace tervale::cli
