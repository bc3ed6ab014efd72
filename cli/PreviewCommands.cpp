// preview: the wire-frame relief of a level, seen obliquely from above with the
// players' shamans marked, or with --shaded the lit relief with its water and
// objects from a camera turned as asked, drawn into a PNG file. LEVEL is a
// level's path without extension.
#include <filesystem>
#include <iostream>
#include <memory>
#include <vector>

#include "CliHost.h"
#include "Commands.h"
#include "PngWriter.h"
#include "level/LevelFiles.h"
#include "preview/PreviewData.h"
#include "preview/RasterSurface.h"
#include "preview/ShadedRenderer.h"

namespace tervale::cli {
namespace {

// Beyond this a picture would take too long to draw and too much memory to hold.
constexpr int MaxPictureSide = 8192;
// The shaded view's size when none is given.
constexpr int ShadedWidth = 800;
constexpr int ShadedHeight = 600;

struct Options {
    std::string level;
    std::string output;
    int width = preview::PreviewPictureWidth;
    int height = preview::PreviewPictureHeight;
    bool sized = false; // --width or --height was given
    bool shaded = false;
    preview::ShadedOptions view;
};

// The wire frame as the preview window draws it, as 24-bit rows.
std::vector<std::uint8_t> DrawWireFrame(const level::Level& level, int width, int height)
{
    // The data is large; it lives on the heap like the window's.
    auto data = std::make_unique<preview::PreviewData>();
    preview::CreatePreviewData(*data, level, width, height);
    preview::RasterSurface surface(width, height);
    preview::DrawSurface(*data, surface);
    return surface.Bytes();
}

std::vector<std::uint8_t> DrawShaded(const shell::ProgramState& state, const preview::ShadedOptions& view, int width,
                                     int height)
{
    preview::ShadedPicture picture(width, height);
    preview::ShadedRenderer renderer;
    renderer.Render(state.Level, state.Map, view, picture);
    return picture.RgbBytes();
}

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

    int width = options.width;
    int height = options.height;
    if (options.shaded && !options.sized) {
        width = ShadedWidth;
        height = ShadedHeight;
    }
    const std::vector<std::uint8_t> rgb =
        options.shaded ? DrawShaded(state, options.view, width, height) : DrawWireFrame(state.Level, width, height);
    const std::string reason = WritePng(options.output, rgb, width, height);
    if (!reason.empty()) {
        Fail("cannot write " + options.output + ": " + reason);
    }
    std::cout << "Wrote the " << (options.shaded ? "shaded view" : "preview") << " of " << options.level << " to "
              << options.output << '\n';
}

} // namespace

void AddPreviewCommands(CLI::App& app)
{
    auto options = std::make_shared<Options>();
    auto* command = app.add_subcommand("preview", "Draw a level's wire-frame or shaded relief into a PNG file");
    AddLevelArgument(*command, options->level);
    command->add_option("-o,--output", options->output, "PNG file to write")->required();
    auto* width = command->add_option("--width", options->width, "Picture width in pixels (shaded: 800)")
                      ->transform(WholeNumber(1, MaxPictureSide))
                      ->capture_default_str();
    auto* height = command->add_option("--height", options->height, "Picture height in pixels (shaded: 600)")
                       ->transform(WholeNumber(1, MaxPictureSide))
                       ->capture_default_str();
    auto* shaded = command->add_flag("--shaded", options->shaded,
                                     "Draw the lit relief with water and objects instead of the wire frame");
    preview::OrbitCamera& camera = options->view.Camera;
    command->add_option("--yaw", camera.Yaw, "Degrees the camera is turned clockwise from looking north")
        ->transform(FiniteFloat(-3600.0F, 3600.0F))
        ->capture_default_str()
        ->needs(shaded);
    command->add_option("--pitch", camera.Pitch, "Degrees the camera looks down, 90 straight down")
        ->transform(FiniteFloat(preview::OrbitCamera::MinPitch, preview::OrbitCamera::MaxPitch))
        ->capture_default_str()
        ->needs(shaded);
    command->add_option("--exaggerate", options->view.Exaggeration, "Vertical exaggeration of the heights")
        ->transform(FiniteFloat(preview::ShadedOptions::MinExaggeration, preview::ShadedOptions::MaxExaggeration))
        ->capture_default_str()
        ->needs(shaded);
    command->callback([options, width, height] {
        options->sized = width->count() > 0 || height->count() > 0;
        // The yaw given is brought into 0..360.
        options->view.Camera.Turn(0.0F, 0.0F);
        RunPreview(*options);
    });
}

} // namespace tervale::cli
