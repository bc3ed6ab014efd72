/*
 * Checks the sculpt command against the map window's editing code. The command changes a saved
 * level in place, EditTerrainAt makes the same stroke on a copy loaded into this process, and the
 * two height maps must be equal. Since each run overwrites "start", the level is saved afresh
 * before the next comparison. The last test reads single heights back after a flatten and checks
 * that refused options leave the level as it was.
 */
#include <gtest/gtest.h>

#include <string>

#include "CliRun.h"
#include "LevelSession.h"
#include "TempFolder.h"
#include "mapview/MapEditing.h"

namespace tervale::test {
namespace {

// A level with relief everywhere, saved as "start".
class SculptCommandsTest : public ::testing::Test {
protected:
    // A constructor cannot use ASSERT, so a failed save is only recorded here; the tests' own
    // ASSERT on loading "start" or on the command then stops them.
    SculptCommandsTest()
    {
        LevelSession session;
        Relief(session.state.Level.Map);
        EXPECT_TRUE(session.Save(Name("start")).ok);
    }
    static void Relief(level::HeightMap& map)
    {
        // Cells count from 1. The sum reaches 34048 at (128, 128), more than an int16_t holds, so
        // the remainder is taken before the cast. Neighbours differ widely: (64, 64) gives 12928
        // and so 928, (65, 64) gives 13029 and so 29.
        for (int x = 1; x <= 128; ++x) {
            for (int y = 1; y <= 128; ++y) {
                map.Heights(x, y) = static_cast<std::int16_t>((x * 37 + y * 101 + x * y) % 1000);
            }
        }
    }
    std::string Name(const std::string& name) const { return (temp / name).string(); }
    level::HeightMap Heights(const std::string& name)
    {
        // A session of its own reads the level from disk, so this sees what the command saved.
        LevelSession session;
        EXPECT_TRUE(session.Load(Name(name)).ok) << name;
        return session.state.Level.Map;
    }
    TempFolder temp;
};

TEST_F(SculptCommandsTest, OneStrokePointIsTheMapWindowsBrush)
{
    // The options go to the command, the other fields to the window's code. In the first three
    // rows the window keeps the Raise tool and the button decides: right lowers, middle flattens.
    // Rows without --strength expect 100.
    const struct {
        std::string options;
        sculpt::SculptTool tool;
        sculpt::BrushShape shape;
        int radius;
        int strength;
        int button;
    } cases[] = {
        // The square's sizes at full strength: the left, right and middle buttons as they always were.
        {"--tool raise --size 4", sculpt::SculptTool::Raise, sculpt::BrushShape::Square, 4, 100, mapview::LeftButton},
        {"--tool lower --size 2", sculpt::SculptTool::Raise, sculpt::BrushShape::Square, 2, 100, mapview::RightButton},
        {"--tool flatten --size 3", sculpt::SculptTool::Raise, sculpt::BrushShape::Square, 3, 100,
         mapview::MiddleButton},
        {"--tool smooth --shape soft --radius 12 --strength 70", sculpt::SculptTool::Smooth, sculpt::BrushShape::Soft,
         12, 70, mapview::LeftButton},
        {"--tool noise --shape round --radius 6 --strength 40", sculpt::SculptTool::Noise, sculpt::BrushShape::Round, 6,
         40, mapview::LeftButton},
        {"--tool lower --shape soft --radius 32 --button right", sculpt::SculptTool::Lower, sculpt::BrushShape::Soft,
         32, 100, mapview::RightButton},
    };
    for (const auto& c : cases) {
        // The second point is a corner of the map, where part of the brush falls outside.
        for (const char* at : {"64,64", "1,128"}) {
            SCOPED_TRACE(c.options + " at " + at);
            // Must be loaded before the command runs, which writes its result over "start".
            LevelSession engine;
            ASSERT_TRUE(engine.Load(Name("start")).ok);
            ASSERT_EQ(RunCli("sculpt " + Quoted(temp / "start") + " --at " + at + " " + c.options).exitCode, 0);
            engine.state.Map.Mode = mapview::EditMode::Landscape;
            engine.state.Map.Sculpt.Tool = c.tool;
            engine.state.Map.Sculpt.Shape = c.shape;
            engine.state.Map.Sculpt.Strength = c.strength;
            engine.state.Map.BrushSize = c.radius;
            const int x = std::string(at) == "64,64" ? 64 : 1;
            const int y = std::string(at) == "64,64" ? 64 : 128;
            // The window's position counts from 0 with 4 units to a cell: cell 64 becomes 252,
            // cell 1 becomes 0 and cell 128 becomes 508.
            mapview::EditTerrainAt(engine.state, engine.host, 4 * (x - 1), 4 * (y - 1), c.button);
            EXPECT_TRUE(Heights("start") == engine.state.Level.Map);
            // Back to the start for the next case.
            LevelSession reset;
            Relief(reset.state.Level.Map);
            ASSERT_TRUE(reset.Save(Name("start")).ok);
        }
    }
}

TEST_F(SculptCommandsTest, FlattensToAGivenHeightAndRefusesWhatDoesNotGoTogether)
{
    const CliRun run =
        RunCli("sculpt " + Quoted(temp / "start") + " --at 10,10 --tool flatten --shape round --radius 3 --height 77");
    ASSERT_EQ(run.exitCode, 0) << run.output;
    EXPECT_NE(run.output.find("cells changed"), std::string::npos) << run.output;
    // The cell 2 away from the centre is flattened, the one exactly 3 away is not. Relief gave
    // that one 621, so it differs from 77 unless the brush reached it.
    const level::HeightMap map = Heights("start");
    EXPECT_EQ(map.Heights(10, 10), 77);
    EXPECT_EQ(map.Heights(12, 10), 77);
    EXPECT_NE(map.Heights(13, 10), 77);

    // In order: a soft brush given a size, size and radius together, x below 1, y above 128, no y,
    // a radius above 32, and an unknown tool.
    for (const char* options : {"--at 10,10 --shape soft --size 2", "--at 10,10 --size 2 --radius 5", "--at 0,5",
                                "--at 10,129", "--at 10", "--at 10,10 --radius 33", "--at 10,10 --tool dig"}) {
        const CliRun refused = RunCli("sculpt " + Quoted(temp / "start") + " " + options);
        EXPECT_EQ(refused.exitCode, 2) << options << ": " << refused.output;
    }
    EXPECT_TRUE(Heights("start") == map) << "a refused command writes nothing";
}

} // namespace
} // namespace tervale::test
