// heightmap export and heightmap import: a level's terrain out to a greyscale
// picture for other terrain tools, and back. LEVEL is a level's path without
// extension.
#include <filesystem>
#include <iostream>
#include <memory>

#include "CliSession.h"
#include "Commands.h"
#include "files/SafeWrite.h"
#include "heightmap/HeightmapExport.h"
#include "heightmap/HeightmapImport.h"

namespace tervale::cli {
namespace {

// Shared by export and import: file is the target of one and the source of the other, bits matters
// only to export and maxHeight only to import.
struct Options {
    std::string level;
    std::string file;
    int bits = 16;
    bool raw = false;
    int maxHeight = heightmap::DefaultMaxHeight;
};

// Raw when asked for, or when the file's name ends in .r16 or .raw.
heightmap::HeightmapFormat FormatOf(const Options& options)
{
    // The flag wins over the name, so "a.png" with --raw is still raw.
    return options.raw ? heightmap::HeightmapFormat::Raw : heightmap::FormatFromName(options.file);
}

void RunExport(const Options& options)
{
    const heightmap::HeightmapFormat format = FormatOf(options);
    // CLI11 cannot check this pair, since the format may come from the file's name: "-o a.r16
    // --bits 8" ends here, while the default of 16 passes. It is done before the load so that a
    // usage error costs no work.
    if (format == heightmap::HeightmapFormat::Raw && options.bits != 16) {
        FailUsage("a raw heightmap always holds 16-bit words; leave out --bits 8 or write a PNG");
    }
    Session session;
    LoadLevelOrFail(session, options.level, false);
    const std::vector<std::uint8_t> bytes = heightmap::EncodeHeightmap(session.state.Level.Map, format, options.bits);
    // An empty result stands for a failed encoding; stopping here keeps WriteWholeFile from being
    // called with no bytes.
    if (bytes.empty()) {
        Fail("cannot write " + options.file + ": the picture could not be encoded");
    }
    // Standard output carries the picture itself in this case, so the function returns before the
    // "Wrote" line, which would otherwise end up inside the data.
    if (options.file == "-") {
        std::cout.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        // Flushed before the test, because a write error may show only when the buffered bytes go
        // out.
        std::cout.flush();
        if (!std::cout) {
            Fail("cannot write the heightmap to standard output");
        }
        return;
    }
    // WriteWholeFile returns the reason of a failure, and an empty text means success.
    if (const std::string reason = files::WriteWholeFile(options.file, bytes); !reason.empty()) {
        Fail("cannot write " + options.file + ": " + reason);
    }
    const std::string depth =
        format == heightmap::HeightmapFormat::Raw ? "16-bit raw" : std::to_string(options.bits) + "-bit PNG";
    std::cout << "Wrote the heights of " << options.level << " to " << options.file << " (128 × 128, " << depth
              << ")\n";
}

void RunImport(const Options& options)
{
    Session session;
    // Taken before the load, so that the heights are put into the same level that the save then
    // replaces.
    HoldForSaving(session, options.level);
    LoadLevelOrFail(session, options.level, false);
    // The picture is read into a separate result and applied only once it is known to be good, so
    // an unreadable file ends the command before anything is saved.
    const heightmap::ImportedHeights imported =
        heightmap::ReadHeightmap(options.file, FormatOf(options), options.maxHeight);
    if (!imported.ok) {
        Fail(imported.error);
    }
    heightmap::ApplyHeights(imported, session.state.Level.Map);
    SaveLevelOrFail(session, options.level);
    std::cout << heightmap::DescribeImport(options.file, imported) << " into " << options.level << '\n';
}

} // namespace

void AddHeightmapCommands(CLI::App& app)
{
    auto options = std::make_shared<Options>();
    auto* heightmap =
        app.add_subcommand("heightmap", "Export a level's heights to a greyscale picture, or import them");
    // Exactly one of export and import must follow; "heightmap" alone is a usage error.
    heightmap->require_subcommand(1);

    auto* exportCommand = heightmap->add_subcommand(
        "export", "Write the heights as a 128 × 128 greyscale PNG (or raw 16-bit words), height 1024 as white");
    AddLevelArgument(*exportCommand, options->level);
    exportCommand->add_option("-o,--output", options->file, "File to write; - for standard output")->required();
    // The range alone would let 12 through, so IsMember narrows it to the two depths. The
    // transform works first: "08" becomes "8" and is then accepted.
    exportCommand->add_option("--bits", options->bits, "Bits per sample of the PNG")
        ->transform(WholeNumber(8, 16))
        ->check(CLI::IsMember({8, 16}))
        ->capture_default_str();
    exportCommand->add_flag("--raw", options->raw,
                            "Write little-endian 16-bit words, rows in order (also for a name ending in .r16 or .raw)");
    exportCommand->callback([options] { RunExport(*options); });

    auto* importCommand = heightmap->add_subcommand(
        "import", "Replace a level's heights with a greyscale picture's, resampled to 128 × 128, and save it");
    AddLevelArgument(*importCommand, options->level);
    importCommand->add_option("FILE", options->file, "PNG (greyscale or colour, any size) or raw heightmap")
        ->required();
    // The default is also the upper limit, so the option can only lower the result: with 512,
    // white becomes height 512.
    importCommand->add_option("--max-height", options->maxHeight, "Height the picture's white becomes")
        ->transform(WholeNumber(1, heightmap::DefaultMaxHeight))
        ->capture_default_str();
    importCommand->add_flag("--raw", options->raw,
                            "Read N × N little-endian 16-bit words (also for a name ending in .r16 or .raw)");
    importCommand->callback([options] { RunImport(*options); });
}

} // namespace tervale::cli
