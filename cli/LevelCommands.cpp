// info, render, resave and sample: the commands on level pairs. LEVEL is a
// level's path without extension; .DAT and .HDR are added and names are
// matched without regard to case.
#include <cstdint>
#include <filesystem>
#include <iostream>
#include <memory>
#include <optional>

#include "CliHost.h"
#include "CliSession.h"
#include "Commands.h"
#include "LevelInfo.h"
#include "ObjectText.h"
#include "PngWriter.h"
#include "SampleLevel.h"
#include "TerminalText.h"
#include "files/FileSystem.h"
#include "level/LevelFiles.h"

namespace tervale::cli {
namespace {

// One set of options serves all four commands; each command registers and reads the fields it
// needs, and the others keep these defaults.
struct Options {
    std::string level;
    bool json = false;
    std::string output;
    bool landscape = false;
    bool verbose = false;
    // Left empty when --seed is not given: render then leaves the generator as the session made
    // it, while sample uses seed 1.
    std::optional<std::uint64_t> seed;
    bool force = false;
    std::optional<std::string> catalogue;
};

void RunInfo(const Options& options)
{
    Session session;
    LoadCatalogueOrFail(session.state.Catalogue, options.catalogue);
    // Loaded without drawing, unlike render and resave, so the heights reported have not been
    // through the clamping that drawing does.
    LoadLevelOrFail(session, options.level, false, false);
    std::array<std::uint8_t, 8> stored{};
    const files::FileBytes hdr =
        files::ReadFilePrefix(level::FindLevelFiles(options.level).Hdr, 96, files::OpenMode::ReadOnly);
    // Copies bytes 88 to 95 of the .HDR as they stand on disk, as far as they exist. A failed read
    // leaves eight zeros, and a file of 90 bytes fills only the first two places.
    for (std::size_t i = 0; hdr.ok && i < stored.size() && 88 + i < hdr.bytes.size(); ++i) {
        stored[i] = hdr.bytes[88 + i];
    }
    const nlohmann::ordered_json info = DescribeLevel(session.state.Level, session.state.Catalogue, stored);
    std::cout << (options.json ? JsonText(info) : FormatLevelInfo(info));
}

void RunRender(const Options& options)
{
    Session session;
    // The seed and the map mode must be set before the load, because loading also draws the
    // picture. Set afterwards, they would not affect the image written below.
    if (options.seed) {
        session.state.Random.Seed(*options.seed);
    }
    session.state.Map.Mode = options.landscape ? mapview::EditMode::Landscape : mapview::EditMode::Unit;
    LoadLevelOrFail(session, options.level, true, options.verbose);
    const std::string reason =
        WritePng(options.output, session.image.RgbBytes(), mapview::MapImage::Width, mapview::MapImage::Height);
    // An empty reason means the picture was written. Fail throws, so the success line below is not
    // reached after an error.
    if (!reason.empty()) {
        Fail("cannot write " + options.output + ": " + reason);
    }
    std::cout << "Wrote the map of " << options.level << " to " << options.output << '\n';
}

void RunResave(const Options& options)
{
    // Drawn as the editor draws after opening, so heights are clamped into
    // 0..1024 exactly as an open and save in the editor would write them.
    Session session;
    // Comes before the load, so that both the reading and the writing of the level happen after
    // the hold is taken.
    HoldForSaving(session, options.level);
    LoadLevelOrFail(session, options.level, true, false);
    SaveLevelOrFail(session, options.level);
}

void RunSample(const Options& options)
{
    // Looks before anything is made or held, so a refused run writes nothing. With --force the
    // check has no effect.
    if (LevelExists(options.level) && !options.force) {
        Fail(options.level + ".DAT exists already; add --force to replace it");
    }
    Session session;
    HoldForSaving(session, options.level);
    // A fixed default seed means that leaving out --seed asks for the same sample as --seed 1.
    MakeSampleLevel(session.state.Level, options.seed.value_or(1));
    SaveLevelOrFail(session, options.level);
    std::cout << "Wrote the sample level " << options.level << '\n';
}

} // namespace

void AddLevelCommands(CLI::App& app)
{
    // The callbacks run during parsing, after this function has returned. Each one holds its own
    // copy of the shared pointer, which keeps the options alive until then.
    auto options = std::make_shared<Options>();
    // Capturing by reference is enough here, since this helper is called only while the function
    // runs.
    const auto levelOption = [&options](CLI::App* command) { AddLevelArgument(*command, options->level); };

    auto* info = app.add_subcommand("info", "Show a level's variables, players, height range and objects");
    levelOption(info);
    info->add_flag("--json", options->json, "Print JSON");
    info->add_option("--catalogue", options->catalogue, "Read the kinds' names from this catalogue file");
    info->callback([options] { RunInfo(*options); });

    auto* render = app.add_subcommand("render", "Draw a level's map picture into a PNG file");
    levelOption(render);
    render->add_option("-o,--output", options->output, "PNG file to write")->required();
    render->add_flag("--landscape", options->landscape, "Draw the terrain only, as in landscape mode");
    render->add_option("--seed", options->seed, "Seed of the random water shades")->transform(SeedCheck());
    render->add_flag("-v,--verbose", options->verbose, "Show the loading progress");
    render->callback([options] { RunRender(*options); });

    auto* resave = app.add_subcommand("resave", "Load a level and save it back in place");
    levelOption(resave);
    resave->callback([options] { RunResave(*options); });

    auto* sample = app.add_subcommand("sample", "Write a made-up sample level, for trying the tools without the game");
    levelOption(sample);
    sample->add_option("--seed", options->seed, "Seed of the sample")->transform(SeedCheck());
    sample->add_flag("--force", options->force, "Replace an existing level");
    sample->callback([options] { RunSample(*options); });
}

// Ends the command with exit code 1 by throwing, so it does not return, and callers carry on below
// it as if the check had passed. CLI11 prints nothing itself for a RuntimeError, hence the message
// is written here first.
void Fail(const std::string& message)
{
    std::cerr << "tervale-cli: " << message << '\n';
    throw CLI::RuntimeError(1);
}

// For mistakes in the arguments rather than in the work. It prints nothing, because the message
// travels in the exception and is reported by whoever handles CLI11's parse errors.
void FailUsage(const std::string& message)
{
    throw CLI::ValidationError(message);
}

} // namespace tervale::cli
