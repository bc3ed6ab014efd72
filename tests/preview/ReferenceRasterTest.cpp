#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <iomanip>
#include <string>

#include "ReferenceRaster.h"
#include "preview/ShadedRenderer.h"
#include "shell/Host.h"
#include "shell/ProgramState.h"
#include "terrain/RandomLevel.h"

namespace tervale::test {
namespace {

using namespace tervale::preview;

level::Level FlatSea()
{
    return {};
}

// A step from height 0 to 1024 across the map, off square so that the water
// line cuts cells both ways.
level::Level Cliff()
{
    level::Level level;
    for (int y = 1; y <= level::HeightMap::Size; ++y) {
        for (int x = 1; x <= level::HeightMap::Size; ++x) {
            level.Map.Heights(x, y) = x + y / 3 > 70 ? level::HeightMap::MaxHeight : 0;
        }
    }
    return level;
}

// Land rising towards the map's edges round a sea in the middle, with ridges
// across it, so shores and slopes meet the map's rim.
level::Level LandAtTheEdge()
{
    level::Level level;
    for (int y = 1; y <= level::HeightMap::Size; ++y) {
        for (int x = 1; x <= level::HeightMap::Size; ++x) {
            const int fromCentre = std::max(std::abs(2 * x - 129), std::abs(2 * y - 129));
            const int ridges = (x * 7 + y * 3) % 40;
            level.Map.Heights(x, y) = static_cast<std::int16_t>(std::max(fromCentre * 6 - 300 + ridges * 4, 0));
        }
    }
    return level;
}

// The generator's level with its default inputs and a fixed seed.
level::Level Generated()
{
    shell::ProgramState state;
    shell::SilentHost host;
    terrain::RandomLevel(state, host).Run(terrain::RandomLevelInputs{}, 2024);
    return state.Level;
}

struct View {
    const char* name;
    OrbitCamera camera;
    float exaggeration;
};

// Looking down from afar; and grazing from low down inside the map, where
// triangles by the eye cross the near plane and large ones fill the picture.
constexpr View Steep{"steep", {30.0F, 80.0F, 180.0F}, 1.0F};
constexpr View Shallow{"shallow", {200.0F, 5.0F, 30.0F}, 2.0F};

struct Size {
    int width, height;
};

// The renderer draws what the plain reference draws, byte for byte, in
// pixels and depths, in one band and in several (the bands' bounds moving
// between frames as they follow the bands' times). The renderers have drawn
// other views and sizes of the level before.
void ExpectReference(const char* levelName, const level::Level& level, const View& view, Size size,
                     ShadedRenderer (&renderers)[3])
{
    SCOPED_TRACE(std::string(levelName) + ", " + view.name + ", " + std::to_string(size.width) + " × " +
                 std::to_string(size.height));
    ShadedOptions options;
    options.Camera = view.camera;
    options.Exaggeration = view.exaggeration;
    options.ShowObjects = false;
    const ShadedPicture expected = preview::test::ReferencePicture(level, options, size.width, size.height);
    const auto width = static_cast<std::size_t>(size.width);
    const std::size_t pixels = width * static_cast<std::size_t>(size.height);
    if (pixels > 1) {
        // (A single pixel may well show the background.)
        EXPECT_TRUE(std::any_of(expected.Depth(), expected.Depth() + pixels, [](float z) { return z > 0.0F; }))
            << "the reference draws nothing";
    }
    const mapview::MapState marks;
    for (ShadedRenderer& renderer : renderers) {
        ShadedPicture picture(size.width, size.height);
        for (int frame = 0; frame < 2; ++frame) {
            renderer.Render(level, marks, options, picture);
            std::size_t colours = 0;
            std::size_t depths = 0;
            std::size_t first = pixels;
            for (std::size_t i = 0; i < pixels; ++i) {
                const bool sameColour = picture.Pixels()[i] == expected.Pixels()[i];
                const bool sameDepth = std::memcmp(&picture.Depth()[i], &expected.Depth()[i], sizeof(float)) == 0;
                colours += sameColour ? 0U : 1U;
                depths += sameDepth ? 0U : 1U;
                first = first == pixels && !(sameColour && sameDepth) ? i : first;
            }
            ASSERT_EQ(colours + depths, 0U)
                << &renderer - renderers + 1 << " bands, frame " << frame << ": " << colours << " colours and "
                << depths << " depths differ, the first at (" << first % width << ", " << first / width
                << "): " << std::hex << picture.Pixels()[first] << " for " << expected.Pixels()[first] << std::dec
                << std::setprecision(9) << ", depth " << picture.Depth()[first] << " for " << expected.Depth()[first];
        }
    }
}

// Every level from both views at 1 × 1 (a single pixel sampled at the
// picture's centre), 37 × 23 (odd, so cells meet the right edge short of a
// whole group of lanes) and 800 × 600; and each level at 1920 × 1080 from
// the view that asks most of it there: the sea and the land at the edge
// grazing (cells over 200 pixels wide, whose areas pass 32 bits, and
// triangles cut at the near plane), the cliff and the generated level from
// above (their walls and shores over the whole picture).
TEST(ReferenceRasterTest, TheRendererDrawsWhatThePlainReferenceDrawsInAnyBands)
{
    const struct {
        const char* name;
        level::Level level;
        View large;
    } levels[] = {{"flat sea", FlatSea(), Shallow},
                  {"cliff", Cliff(), Steep},
                  {"land at the edge", LandAtTheEdge(), Shallow},
                  {"generated", Generated(), Steep}};
    for (const auto& l : levels) {
        ShadedRenderer renderers[3] = {ShadedRenderer(1), ShadedRenderer(2), ShadedRenderer(3)};
        for (const View& view : {Steep, Shallow}) {
            for (const Size size : {Size{1, 1}, Size{37, 23}, Size{800, 600}}) {
                ExpectReference(l.name, l.level, view, size, renderers);
            }
        }
        ExpectReference(l.name, l.level, l.large, {1920, 1080}, renderers);
    }
}

} // namespace
} // namespace tervale::test
