// preview: the wire-frame relief of a level, seen obliquely from above with the
// players' shamans marked, drawn into a PNG file. LEVEL is a level's path
// without extension.
#include <filesystem>
#include <iostream>
#include <memory>

#include "CliHost.h"
#include "Commands.h"
#include "PngWriter.h"
#include "level/LevelFiles.h"
#include "preview/PreviewData.h"
#include "preview/RasterSurface.h"

namespace tervale::cli {
namespace {

// Beyond this a picture would take too long to draw and too much memory to hold.
constexpr int MaxPictureSide = 8192;

struct Options {
    std::string level;
    std::string output;
    int width = preview::PreviewPictureWidth;
    int height = preview::PreviewPictureHeight;
};

void RunPreview(const Options& options)
{
    std::error_code error;
    if (!std::filesystem::exists(level::FindLevelFiles(options.level).Dat, error)) {
        Fail("no level " + options.level + ".DAT");
    }
    shell::ProgramState state;
    mapview::MapImage image;
    CliHost host(state, image, false, false);
    const level::FileResult loaded =
        level::LoadLevel(options.level, state.Level, state.Map.Cache, host, level::LoadMode::ReadOnly);
    if (!loaded.ok) {
        Fail(loaded.error);
    }

    // The data is large; it lives on the heap like the window's.
    auto data = std::make_unique<preview::PreviewData>();
    preview::CreatePreviewData(*data, state.Level, options.width, options.height);
    preview::RasterSurface surface(options.width, options.height);
    preview::DrawSurface(*data, surface);

    const std::string reason = WritePng(options.output, surface.Bytes(), surface.Width(), surface.Height());
    if (!reason.empty()) {
        Fail("cannot write " + options.output + ": " + reason);
    }
    std::cout << "Wrote the preview of " << options.level << " to " << options.output << '\n';
}

} // namespace

void AddPreviewCommands(CLI::App& app)
{
    auto options = std::make_shared<Options>();
    auto* command = app.add_subcommand("preview", "Draw a level's wire-frame relief into a PNG file");
    command->add_option("LEVEL", options->level, "Level path without extension (.DAT and .HDR are added)")->required();
    command->add_option("-o,--output", options->output, "PNG file to write")->required();
    command->add_option("--width", options->width, "Picture width in pixels")
        ->check(CLI::Range(1, MaxPictureSide))
        ->capture_default_str();
    command->add_option("--height", options->height, "Picture height in pixels")
        ->check(CLI::Range(1, MaxPictureSide))
        ->capture_default_str();
    command->callback([options] { RunPreview(*options); });
}

} // namespace tervale::cli
