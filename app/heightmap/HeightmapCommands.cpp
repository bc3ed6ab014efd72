/*
 * Runs three user commands that move the level's heights or its picture between the editor and a
 * file. Each asks for a file first and changes nothing if the user cancels. Import needs a
 * successful read before it touches the level, then redraws the map. The exports encode into
 * memory, write the bytes and hand the outcome to one helper, where an empty reason stands for
 * success.
 */
#include "heightmap/HeightmapCommands.h"

#include <filesystem>
#include <memory>

#include "files/SafeWrite.h"
#include "heightmap/HeightmapExport.h"
#include "heightmap/HeightmapImport.h"
#include "heightmap/PngCodec.h"
#include "mapview/MapPicture.h"
#include "shell/QtHost.h"

namespace tervale::app {
namespace {

const std::string AppTitle = "Tervale";
const QString HeightmapFilter = QStringLiteral("Heightmaps (*.png *.r16 *.raw)");

void ReportWrite(QtHost& host, const std::filesystem::path& file, const std::string& reason, const std::string& done)
{
    if (reason.empty()) {
        host.SetStatusText(done);
    } else {
        host.ShowMessage("Cannot write " + file.string() + ": " + reason + ".", AppTitle, shell::MessageButtons::Ok);
    }
}

} // namespace

void ImportHeightmap(shell::ProgramState& state, QtHost& host)
{
    const std::optional<std::string> chosen = host.AskOpenFile(state.LevelsFolder, HeightmapFilter, "Import heightmap");
    if (!chosen) {
        return;
    }
    // The limits come from constants but the prompt spells them out, so a change of
    // level::HeightMap::MaxHeight needs the text changed too.
    const std::optional<int> maxHeight =
        host.AskNumber("The height the picture's white becomes (1 to 1024):", "Import heightmap",
                       heightmap::DefaultMaxHeight, 1, level::HeightMap::MaxHeight);
    if (!maxHeight) {
        return;
    }
    const std::filesystem::path file(*chosen);
    const heightmap::ImportedHeights imported =
        heightmap::ReadHeightmap(file, heightmap::FormatFromName(file), *maxHeight);
    if (!imported.ok) {
        host.ShowMessage(imported.error, AppTitle, shell::MessageButtons::Ok);
        return;
    }
    // Reached only when the read succeeded, so a failed one leaves the level as it was. The cache
    // is invalidated between the change and the redraw, or the redraw could use entries made from
    // the old heights.
    heightmap::ApplyHeights(imported, state.Level.Map);
    state.Map.Cache.InvalidateAll();
    host.RedrawMap();
    host.SetStatusText(heightmap::DescribeImport(file, imported));
}

void ExportHeightmap(const shell::ProgramState& state, QtHost& host)
{
    const std::optional<std::string> chosen =
        host.AskSaveFile(state.LevelsFolder, HeightmapFilter, "Export heightmap", "png");
    if (!chosen) {
        return;
    }
    const std::filesystem::path file(*chosen);
    const heightmap::HeightmapFormat format = heightmap::FormatFromName(file);
    const std::vector<std::uint8_t> bytes = heightmap::EncodeHeightmap(state.Level.Map, format);
    // No bytes means the encoding failed; the write is then skipped, so a file already there under
    // that name is left alone.
    const std::string reason = bytes.empty() ? "the picture could not be encoded" : files::WriteWholeFile(file, bytes);
    // For hills.r16 the text ends in "(128 × 128, 16-bit raw)", for hills.png in "(128 × 128,
    // 16-bit)". It is built even when the write failed, but shown only on success.
    ReportWrite(host, file, reason,
                "Exported heights to " + file.filename().string() + " (128 × 128, 16-bit" +
                    (format == heightmap::HeightmapFormat::Raw ? " raw)" : ")"));
}

void ExportMapPicture(const shell::ProgramState& state, QtHost& host)
{
    const std::optional<std::string> chosen =
        host.AskSaveFile(state.LevelsFolder, QStringLiteral("PNG pictures (*.png)"), "Export map picture", "png");
    if (!chosen) {
        return;
    }
    // A copy of the random source, so the water shades of the picture leave
    // the editor's own sequence where it was.
    shell::RandomSource random = state.Random;
    // An image of its own, so the one the map window shows keeps its pixels.
    const auto image = std::make_unique<mapview::MapImage>();
    mapview::DrawMapPicture(state.Level, state.Map.Mode, random, *image);
    const std::filesystem::path file(*chosen);
    const std::vector<std::uint8_t> bytes =
        heightmap::EncodeRgbPng(image->RgbBytes(), mapview::MapImage::Width, mapview::MapImage::Height);
    const std::string reason = bytes.empty() ? "the picture could not be encoded" : files::WriteWholeFile(file, bytes);
    ReportWrite(host, file, reason, "Wrote the map picture to " + file.filename().string());
}

} // namespace tervale::app
