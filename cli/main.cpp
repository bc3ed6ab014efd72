// tervale-cli: the level editor's engine without a window.
#include <filesystem>
#include <iostream>
#include <optional>

#include <CLI/CLI.hpp>

#include "CliHost.h"
#include "LevelInfo.h"
#include "PngWriter.h"
#include "SampleLevel.h"
#include "level/LevelFiles.h"
#include "shell/FileSystem.h"

namespace {

using namespace tervale;
namespace fs = std::filesystem;

int Fail(const std::string& message)
{
    std::cerr << "tervale-cli: " << message << '\n';
    return 1;
}

bool LevelExists(const std::string& path)
{
    std::error_code error;
    return fs::exists(level::FindLevelFiles(path).Dat, error);
}

struct Session {
    shell::ProgramState state;
    mapview::MapImage image;
};

// Loads a level without creating or changing any file.
std::optional<std::string> LoadForReading(Session& session, const std::string& path, bool draw, bool verbose)
{
    if (!LevelExists(path)) {
        return "no level " + path + ".DAT";
    }
    cli::CliHost host(session.state, session.image, verbose, draw);
    const level::FileResult result =
        level::LoadLevel(path, session.state.Level, session.state.Map.Cache, host, level::LoadMode::ReadOnly);
    if (!result.ok) {
        return result.error;
    }
    return std::nullopt;
}

int RunInfo(const std::string& path, bool json)
{
    Session session;
    if (auto error = LoadForReading(session, path, false, false)) {
        return Fail(*error);
    }
    std::array<std::uint8_t, 8> stored{};
    const shell::FileBytes hdr =
        shell::ReadFilePrefix(level::FindLevelFiles(path).Hdr, 96, shell::OpenMode::ReadOnly);
    for (std::size_t i = 0; hdr.ok && i < stored.size() && 88 + i < hdr.bytes.size(); ++i) {
        stored[i] = hdr.bytes[88 + i];
    }
    const nlohmann::json info = cli::DescribeLevel(session.state.Level, stored);
    std::cout << (json ? info.dump(2) + "\n" : cli::FormatLevelInfo(info));
    return 0;
}

int RunRender(const std::string& path, const std::string& output, bool landscape, std::optional<std::uint64_t> seed,
              bool verbose)
{
    Session session;
    if (seed) {
        session.state.Random.Seed(*seed);
    }
    session.state.Map.Mode = landscape ? mapview::EditMode::Landscape : mapview::EditMode::Unit;
    if (auto error = LoadForReading(session, path, true, verbose)) {
        return Fail(*error);
    }
    const std::string reason = cli::WritePng(output, session.image.Bytes(), mapview::MapImage::Width,
                                             mapview::MapImage::Height);
    if (!reason.empty()) {
        return Fail("cannot write " + output + ": " + reason);
    }
    std::cout << "Wrote the map of " << path << " to " << output << '\n';
    return 0;
}

int RunResave(const std::string& path)
{
    Session session;
    if (auto error = LoadForReading(session, path, false, false)) {
        return Fail(*error);
    }
    cli::CliHost host(session.state, session.image, false, false);
    const level::FileResult result = level::SaveLevel(path, session.state.Level, host);
    return result.ok ? 0 : Fail(result.error);
}

int RunSample(const std::string& path, std::uint64_t seed, bool force)
{
    if (LevelExists(path) && !force) {
        return Fail(path + ".DAT exists already; add --force to replace it");
    }
    Session session;
    cli::MakeSampleLevel(session.state.Level, seed);
    cli::CliHost host(session.state, session.image, false, false);
    const level::FileResult result = level::SaveLevel(path, session.state.Level, host);
    if (!result.ok) {
        return Fail(result.error);
    }
    std::cout << "Wrote the sample level " << path << '\n';
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    CLI::App app{"Tervale's level tools without a window. LEVEL is a level's path without extension "
                 "(the tool adds .DAT and .HDR and matches names without regard to case)."};
    app.require_subcommand(1);
    std::string levelPath;
    bool json = false;
    auto* info = app.add_subcommand("info", "Show a level's variables, players, height range and objects");
    info->add_option("LEVEL", levelPath, "Level path without extension")->required();
    info->add_flag("--json", json, "Print JSON");

    std::string output;
    bool landscape = false;
    bool verbose = false;
    std::optional<std::uint64_t> seed;
    auto* render = app.add_subcommand("render", "Draw a level's map picture into a PNG file");
    render->add_option("LEVEL", levelPath, "Level path without extension")->required();
    render->add_option("-o,--output", output, "PNG file to write")->required();
    render->add_flag("--landscape", landscape, "Draw the terrain only, as in landscape mode");
    render->add_option("--seed", seed, "Seed of the random water shades");
    render->add_flag("-v,--verbose", verbose, "Show the loading progress");

    auto* resave = app.add_subcommand("resave", "Load a level and save it back in place");
    resave->add_option("LEVEL", levelPath, "Level path without extension")->required();

    std::uint64_t sampleSeed = 1;
    bool force = false;
    auto* sample = app.add_subcommand("sample", "Write a made-up sample level");
    sample->add_option("LEVEL", levelPath, "Level path without extension")->required();
    sample->add_option("--seed", sampleSeed, "Seed of the sample");
    sample->add_flag("--force", force, "Replace an existing level");

    CLI11_PARSE(app, argc, argv);
    if (info->parsed()) {
        return RunInfo(levelPath, json);
    }
    if (render->parsed()) {
        return RunRender(levelPath, output, landscape, seed, verbose);
    }
    if (resave->parsed()) {
        return RunResave(levelPath);
    }
    return RunSample(levelPath, sampleSeed, force);
}
