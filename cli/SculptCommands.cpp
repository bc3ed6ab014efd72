// sculpt: one point of a brush stroke on a level pair, as the map window's
// brush applies it, for scripted edits. LEVEL is a level's path without
// extension.
#include <iostream>
#include <limits>
#include <memory>
#include <optional>
#include <vector>

#include "CliHost.h"
#include "CliSession.h"
#include "Commands.h"
#include "level/HeightMap.h"
#include "mapview/BrushFootprint.h"
#include "mapview/MapEditing.h"
#include "sculpt/BrushSettings.h"

namespace tervale::cli {
namespace {

// The optional fields stay empty unless given, which lets RunSculpt refuse --size together with
// --radius and leave the height to flatten to unset.
struct SculptOptions {
    std::string level;
    std::string tool = "raise";
    std::string shape = "square";
    std::optional<int> radius;
    std::optional<int> size;
    int strength = sculpt::MaxStrength;
    std::string at;
    std::string button = "left";
    std::optional<int> height;
    std::uint32_t seed = 1;
};

// Expects a name the parser has already checked; anything but right and middle counts as left.
int ButtonBits(const std::string& button)
{
    if (button == "right") {
        return mapview::RightButton;
    }
    return button == "middle" ? mapview::MiddleButton : mapview::LeftButton;
}

void RunSculpt(const SculptOptions& options)
{
    // The name lookups here and for the tool are dereferenced untested, because the parser lets
    // only listed names through. A name added to those lists must also be known to the lookup.
    const sculpt::BrushShape shape = *sculpt::ShapeFromName(options.shape);
    if (options.size && shape != sculpt::BrushShape::Square) {
        FailUsage("--size names the square brush's sizes; give the " + options.shape + " brush a --radius");
    }
    if (options.size && options.radius) {
        FailUsage("--size and --radius do not go together");
    }
    // Usage errors are all raised before the session is opened, so a wrong option leaves the level
    // alone.
    const std::vector<int> at = WholeNumbersOrFail("--at", options.at, 2, 1, level::HeightMap::Size);
    const mapview::Cell cell{at[0], at[1]};

    Session session;
    // The hold is taken before the load, so that reading, editing and saving all happen under it.
    HoldForSaving(session, options.level);
    LoadLevelOrFail(session, options.level, true);
    mapview::MapState& map = session.state.Map;
    map.Mode = mapview::EditMode::Landscape;
    map.Sculpt.Tool = *sculpt::ToolFromName(options.tool);
    map.Sculpt.Shape = shape;
    map.Sculpt.Strength = options.strength;
    map.Sculpt.NoiseSeed = options.seed;
    map.Sculpt.PickedHeight = options.height;
    // One field carries either number: --size 3 and --radius 3 both store 3 for the square brush.
    // With neither given it is 4, whatever the shape.
    map.BrushSize = options.size.value_or(options.radius.value_or(4));

    // A full copy of the heights as loaded, kept to count the changes after the stroke.
    const level::HeightMap before = session.state.Level.Map;
    CliHost host(session.state, session.image, false, true);
    // Cells count from 1 and the stroke takes positions four to a cell from 0: cell 1 gives 0,
    // cell 10 gives 36 and cell 128 gives 508.
    const int px = 4 * (cell.X - 1);
    const int py = 4 * (cell.Y - 1);
    // Even a single point is framed as a whole stroke, and the level is saved only once the stroke
    // has ended.
    mapview::BeginStroke(session.state, px, py);
    mapview::EditTerrainAt(session.state, host, px, py, ButtonBits(options.button));
    mapview::EndStroke(session.state);
    SaveLevelOrFail(session, options.level);

    int changed = 0;
    // Compares final heights with the copy, so a cell the brush covered but left at its old height
    // is not counted. The level has been saved by now even if the count is 0.
    for (std::size_t i = 0; i < level::HeightMap::CellCount; ++i) {
        changed += session.state.Level.Map.Cells()[i] != before.Cells()[i] ? 1 : 0;
    }
    std::cout << "Sculpted " << options.level << ": " << changed << " cells changed\n";
}

} // namespace

void AddSculptCommands(CLI::App& app)
{
    // The parser fills these options after this function has returned. The callback holds its own
    // copy of the shared pointer, which keeps them alive until then.
    auto options = std::make_shared<SculptOptions>();
    auto* command = app.add_subcommand(
        "sculpt", "Apply one point of a brush stroke to a level, as the map window's brush does, and save it");
    AddLevelArgument(*command, options->level);
    command->add_option("--at", options->at, "The cell under the brush's centre, X,Y (1..128)")->required();
    command->add_option("--tool", options->tool, "raise, lower, flatten, smooth or noise (default raise)")
        ->check(CLI::IsMember({"raise", "lower", "flatten", "smooth", "noise"}));
    command->add_option("--shape", options->shape, "square, round or soft (default square)")
        ->check(CLI::IsMember({"square", "round", "soft"}));
    command->add_option("--radius", options->radius, "The brush's radius in cells, 1..32 (default 4)")
        ->transform(WholeNumber(sculpt::MinRadius, sculpt::MaxRadius));
    command->add_option("--size", options->size, "The square brush's sizes 1x1, 2x2, 4x4 and 8x8 as 1..4")
        ->transform(WholeNumber(1, 4));
    command->add_option("--strength", options->strength, "Percent, 1..100 (default 100)")
        ->transform(WholeNumber(sculpt::MinStrength, sculpt::MaxStrength));
    command
        ->add_option("--button", options->button,
                     "left (the tool), right (raise and lower swapped) or middle (flatten); default left")
        ->check(CLI::IsMember({"left", "right", "middle"}));
    command->add_option("--height", options->height, "The height to flatten to (default: the centre's height)")
        ->transform(WholeNumber(level::HeightMap::MinHeight, level::HeightMap::MaxHeight));
    // The upper limit is the largest value the 32-bit seed field can hold.
    command->add_option("--seed", options->seed, "The noise's seed (default 1)")
        ->transform(WholeNumber(0, std::numeric_limits<std::uint32_t>::max()));
    command->callback([options] { RunSculpt(*options); });
}

} // namespace tervale::cli
