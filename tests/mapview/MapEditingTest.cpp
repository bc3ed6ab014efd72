/*
 * Drives the map's mouse editing with pixel positions and checks the heights, object records,
 * status panels, redraws and editor calls that follow. The map has 128 by 128 cells of 4 by 4
 * pixels, numbered from 1, while objects stand on a grid twice as fine. The fixture's small
 * wrappers pass one shared session state and host to the terrain and object functions. A recording
 * editor notes which object was selected at the moment of each call, which makes the order of
 * saving and selecting visible.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "LevelSession.h"
#include "mapview/Colour.h"
#include "mapview/MapEditing.h"

namespace tervale::mapview {
namespace {

using Cell = std::pair<int, int>;

// Records the object editor calls the map makes, with the selection at the time.
class RecordingEditor final : public ObjectEditorLink {
public:
    // Keeps a reference, not a copy, so each logged call shows the selection at that moment. The
    // map state must outlive the editor.
    explicit RecordingEditor(const MapState& map) : m_map(map) {}
    void UpdateInfo() override { calls.push_back("UpdateInfo@" + std::to_string(m_map.SelectedObject)); }
    void Command1_Click() override { calls.push_back("Command1_Click@" + std::to_string(m_map.SelectedObject)); }

    std::vector<std::string> calls;

private:
    const MapState& m_map;
};

class MapEditingTest : public ::testing::Test {
protected:
    // Object names shown in the status panel, such as "Tree1", are looked up in this catalogue.
    MapEditingTest()
    {
        state.Catalogue.BuildDefaultCatalogue();
        state.Catalogue.SortCatalogue();
    }

    // Returns a reference into the level, so tests both read and set heights through it.
    // Coordinates run from 1 to 128.
    std::int16_t& H(int x, int y) { return state.Level.Map.Heights(x, y); }
    void Terrain(int px, int py, int button) { EditTerrainAt(state, session.host, px, py, button); }
    void Objects(int px, int py, int button) { EditObjectsAt(state, editor, session.host, px, py, button); }
    // Replaces the whole record, so nothing from an earlier use of the slot remains. The returned
    // reference lets a test alter single fields afterwards.
    level::ObjectRecord& Place(int slot, std::uint8_t x, std::uint8_t y)
    {
        level::ObjectRecord& record = state.Level.Objects.Record(slot);
        record = level::ObjectRecord{.UnitId1 = 1, .UnitId2 = 5, .Player = level::Player::Nature, .PosY = y, .PosX = x};
        return record;
    }
    // The pixel at the top left of cell (x, y).
    static int PixelOf(int cell) { return 4 * (cell - 1); }

    // Declared before the members below because members are initialised in order: `state` and
    // `host` refer into the session, and `editor` refers into `state`.
    test::LevelSession session;
    shell::ProgramState& state = session.state;
    test::RecordingHost& host = session.host;
    RecordingEditor editor{state.Map};
};

TEST_F(MapEditingTest, RaiseAndLowerAddTheLayeredAmountsByDistance)
{
    // Change at distance 0, 1, 2, 3 and 4 from the centre for each brush size.
    const struct {
        int brushSize;
        // The amounts are sums of layers 12, 8, 4 and 2. Brush 3, for example, gives 12 + 8 + 4 =
        // 24 at the centre, 8 + 4 = 12 one cell away and 4 two cells away.
        int amounts[5];
    } cases[] = {{1, {12, 0, 0, 0, 0}}, {2, {20, 8, 0, 0, 0}}, {3, {24, 12, 4, 0, 0}}, {4, {26, 14, 6, 2, 0}}};
    for (const auto& c : cases) {
        for (const int button : {LeftButton, RightButton}) {
            SCOPED_TRACE("brush " + std::to_string(c.brushSize) + ", button " + std::to_string(button));
            state.Level.Map.Fill(500);
            state.Map.BrushSize = c.brushSize;
            // Adding 3 gives the last pixel row of cell 64 (252 + 3 = 255), which must still count
            // as that cell.
            Terrain(PixelOf(64), PixelOf(64) + 3, button);
            const int sign = button == LeftButton ? 1 : -1;
            for (int distance = 0; distance <= 4; ++distance) {
                const int expected = 500 + sign * c.amounts[distance];
                EXPECT_EQ(H(64 + distance, 64), expected) << "distance " << distance;
                // This cell lies diagonally from the centre yet expects the same amount as the one
                // on the axis. Distance is therefore the larger of the x and y offsets, which
                // makes the rings square.
                EXPECT_EQ(H(64 - distance, 64 + distance), expected) << "distance " << distance;
            }
        }
    }
}

TEST_F(MapEditingTest, BrushWrapsAcrossTheEdges)
{
    state.Level.Map.Fill(100);
    state.Map.BrushSize = 4;
    Terrain(0, 0, LeftButton);
    EXPECT_EQ(H(1, 1), 126);
    // One diagonal step back from (1, 1) wraps to (128, 128), so it gets 14, the brush 4 amount
    // for distance 1. Likewise 126 lies three steps before 1 and gets 2.
    EXPECT_EQ(H(128, 128), 114);
    EXPECT_EQ(H(127, 1), 106);
    EXPECT_EQ(H(1, 126), 102);
    EXPECT_EQ(H(4, 4), 102);
    EXPECT_EQ(H(5, 1), 100);
    EXPECT_EQ(H(125, 1), 100);
    int changed = 0;
    for (const std::int16_t h : state.Level.Map.Cells()) {
        changed += h != 100 ? 1 : 0;
    }
    // Distances 0 to 3 cover 7 by 7 cells, so wrapping neither loses a cell nor touches an extra
    // one.
    EXPECT_EQ(changed, 49);
    // The panel shows the height from before the stroke, although the cell now holds 126.
    EXPECT_EQ(host.panels, (std::vector<std::string>{"Height: 100", "X: 1", "Y: 1"}));
    EXPECT_EQ(host.redrawCount, 1);
}

TEST_F(MapEditingTest, LoweringBelowZeroIsShownAsWaterAfterTheRedraw)
{
    H(30, 40) = 10;
    state.Map.BrushSize = 1;
    std::vector<int> heightsAtRedraw;
    // Wraps the existing handler, which is copied into `draw`, to see the height before the redraw
    // changes it. Lowering 10 by 12 leaves -2 in the model, and the redraw then raises it to 0.
    host.onRedraw = [this, draw = host.onRedraw, &heightsAtRedraw] {
        heightsAtRedraw.push_back(H(30, 40));
        draw();
    };
    Terrain(PixelOf(30) + 1, PixelOf(40) + 2, RightButton);
    EXPECT_EQ(heightsAtRedraw, std::vector<int>{-2});
    EXPECT_EQ(H(30, 40), 0);
    const Colour shown = session.image.Pixel(PixelOf(30), PixelOf(40));
    EXPECT_EQ(shown & 0xFFFFU, 0U); // no red, no green
    // Blue sits above the low 16 bits. Water gets a random shade of blue from 100 to 109, so the
    // test can check just the range.
    EXPECT_GE(shown >> 16, 100U);
    EXPECT_LE(shown >> 16, 109U);
}

TEST_F(MapEditingTest, MiddleButtonFlattensTheSquareToTheCentreHeight)
{
    for (int x = 1; x <= 128; ++x) {
        for (int y = 1; y <= 128; ++y) {
            // Gives neighbouring cells different heights, so flattening has a visible effect on
            // them.
            H(x, y) = static_cast<std::int16_t>((x * 7 + y * 13) % 900);
        }
    }
    state.Map.BrushSize = 3;
    for (const auto& [cx, cy] : {Cell{64, 64}, Cell{2, 127}}) { // the second wraps both ways
        H(cx, cy) = 300;
        // Copied after the centre is set, so the comparison below differs just by what the
        // flattening did.
        const level::HeightMap before = state.Level.Map;
        Terrain(PixelOf(cx) + 2, PixelOf(cy), MiddleButton);
        // Looks one ring beyond the brush, which reaches two cells at size 3, to prove that its
        // surroundings keep their heights.
        for (int dx = -3; dx <= 3; ++dx) {
            for (int dy = -3; dy <= 3; ++dy) {
                // Wraps into 1 to 128 without a negative remainder. For cx = 2 and dx = -3 the sum
                // is -1, and (-1 + 127) % 128 + 1 gives 127.
                const int x = (cx + dx + 127) % 128 + 1;
                const int y = (cy + dy + 127) % 128 + 1;
                const bool inSquare = std::abs(dx) <= 2 && std::abs(dy) <= 2;
                EXPECT_EQ(H(x, y), inSquare ? 300 : before.Heights(x, y)) << x << ", " << y;
            }
        }
    }
}

TEST_F(MapEditingTest, MiddleButtonFlattensToTheStrokesStartOrThePickedHeight)
{
    for (int x = 1; x <= 128; ++x) {
        for (int y = 1; y <= 128; ++y) {
            H(x, y) = static_cast<std::int16_t>((x * 7 + y * 13) % 900);
        }
    }
    state.Map.BrushSize = 1;
    // A stroke drags the height where it began along its path.
    const int start = H(20, 30);
    // Fixes the target at the height of cell (20, 30), which is 530. Without a stroke each size 1
    // click would flatten its cell to its own height, and cell 21 would stay at 537.
    BeginStroke(state, PixelOf(20), PixelOf(30));
    for (int x = 20; x <= 26; ++x) {
        Terrain(PixelOf(x), PixelOf(30), MiddleButton);
    }
    EndStroke(state);
    for (int x = 20; x <= 26; ++x) {
        EXPECT_EQ(H(x, 30), start) << x;
    }
    // A picked height wins over the stroke's start, shown in the status bar.
    PickFlattenHeight(state, host, PixelOf(5), PixelOf(6));
    // Cell (5, 6) holds 35 + 78 = 113, while cell (90, 90), where the next stroke begins, holds 0.
    // The two targets therefore cannot be confused.
    const int picked = H(5, 6);
    EXPECT_EQ(host.statusTexts.back(), "Flatten height: " + std::to_string(picked));
    state.Map.Sculpt.Shape = sculpt::BrushShape::Round;
    state.Map.BrushSize = 3;
    BeginStroke(state, PixelOf(90), PixelOf(90));
    Terrain(PixelOf(90), PixelOf(90), MiddleButton);
    EXPECT_EQ(H(90, 90), picked);
    EXPECT_EQ(H(92, 90), picked);
    EXPECT_NE(H(93, 90), picked); // outside the disc of radius 3
}

TEST_F(MapEditingTest, TheChosenToolGoesToTheLeftButtonAndItsOppositeToTheRight)
{
    state.Map.BrushSize = 1;
    const struct {
        sculpt::SculptTool tool;
        int button;
        int expected;
    } cases[] = {{sculpt::SculptTool::Raise, LeftButton, 512},   {sculpt::SculptTool::Raise, RightButton, 488},
                 {sculpt::SculptTool::Lower, LeftButton, 488},   {sculpt::SculptTool::Lower, RightButton, 512},
                 {sculpt::SculptTool::Smooth, RightButton, 500}, {sculpt::SculptTool::Flatten, LeftButton, 500}};
    for (const auto& c : cases) {
        state.Level.Map.Fill(500);
        state.Map.Sculpt.Tool = c.tool;
        Terrain(PixelOf(64), PixelOf(64), c.button);
        EXPECT_EQ(H(64, 64), c.expected) << sculpt::ToolName(c.tool) << " button " << c.button;
    }
}

TEST_F(MapEditingTest, ButtonCombinationsAndNoButtonChangeNoHeight)
{
    state.Level.Map.Fill(400);
    // A height changes for exactly one button; a combination must not fall through to the action
    // of one of its parts.
    for (const int button : {NoButton, LeftButton | RightButton, LeftButton | MiddleButton, 7, 8}) {
        Terrain(PixelOf(10), PixelOf(10), button);
    }
    for (const std::int16_t h : state.Level.Map.Cells()) {
        // Asserts rather than expects, so a failure stops at the first cell instead of reporting
        // up to 16384 of them.
        ASSERT_EQ(h, 400);
    }
    EXPECT_EQ(host.redrawCount, 0);
    // The status panels follow the pointer even when no edit happens.
    EXPECT_EQ(host.panels, (std::vector<std::string>{"Height: 400", "X: 10", "Y: 10"}));
}

TEST_F(MapEditingTest, PointerOffTheMapDoesNothing)
{
    H(1, 1) = 2000; // a redraw or a clamp would change it
    // 512 is one past the last pixel. The small negatives matter because integer division rounds
    // towards zero: -3 / 4 is 0 and would pass for cell 1, so the range has to be judged on the
    // pixel itself.
    for (const auto& [px, py] : std::vector<Cell>{{512, 10}, {10, 512}, {-1, 10}, {10, -3}, {-4, -4}}) {
        Terrain(px, py, LeftButton);
    }
    EXPECT_EQ(H(1, 1), 2000);
    EXPECT_EQ(host.redrawCount, 0);
    // Three empty strings: the status panels were not written either.
    EXPECT_EQ(host.panels, std::vector<std::string>(3));
}

// Landscape mode shows the pixel's cell; unit mode the position an object
// would take there, in cells as info and objects list show positions: odd
// positions, between two cells, end in ".5", and the last pixels' 256 is held
// at 255 as the right button holds it.
TEST_F(MapEditingTest, StatusShowsCellsInLandscapeModeAndPositionsAsCellsInUnitMode)
{
    // In unit mode a pixel becomes position (px + 2) / 2, shown as position / 2 + 1. Pixel 37
    // gives position 19 and "10.5", and pixel 59 gives 30 and "16". Landscape mode divides by 4
    // and adds 1, so the same pixels show 10 and 15.
    const struct {
        EditMode mode;
        int px, py;
        const char* x;
        const char* y;
    } cases[] = {{EditMode::Landscape, 0, 0, "X: 1", "Y: 1"},     {EditMode::Unit, 0, 0, "X: 1.5", "Y: 1.5"},
                 {EditMode::Landscape, 511, 4, "X: 128", "Y: 2"}, {EditMode::Unit, 511, 4, "X: 128.5", "Y: 2.5"},
                 {EditMode::Landscape, 37, 59, "X: 10", "Y: 15"}, {EditMode::Unit, 37, 59, "X: 10.5", "Y: 16"},
                 {EditMode::Unit, 2, 6, "X: 2", "Y: 3"}};
    for (const auto& c : cases) {
        state.Map.Mode = c.mode;
        EditMapAt(state, editor, host, c.px, c.py, NoButton);
        EXPECT_EQ(host.panels[1], c.x) << c.px << ", " << c.py;
        EXPECT_EQ(host.panels[2], c.y) << c.px << ", " << c.py;
        // Searching backwards from position 0 can match just at the start, so this checks the
        // prefix.
        EXPECT_EQ(host.panels[0].rfind(c.mode == EditMode::Unit ? "Unit: " : "Height: ", 0), 0U);
    }
}

TEST_F(MapEditingTest, UnitModeHitsAnObjectWithinOneUnitEachWay)
{
    Place(5, 20, 30);
    // ux = (px + 2) \ 2 lies in 19..21 for pixels 36..41, uy in 29..31 for 56..61.
    for (int px = 33; px <= 44; ++px) {
        Objects(px, 58, NoButton);
        EXPECT_EQ(state.Map.HoverObject, px >= 36 && px <= 41 ? 5 : 0) << "px " << px;
    }
    for (int py = 53; py <= 64; ++py) {
        Objects(38, py, NoButton);
        EXPECT_EQ(state.Map.HoverObject, py >= 56 && py <= 61 ? 5 : 0) << "py " << py;
    }
    // Pixel (40, 60) is position (21, 31), one unit off in both directions at once, and still
    // hits.
    Objects(40, 60, NoButton);
    EXPECT_EQ(host.panels[0], "Unit: Tree1");
}

TEST_F(MapEditingTest, LowestSlotWinsAndFreeSlotsAreNeverHit)
{
    Place(9, 20, 30);
    // The pointer at (38, 58) is position (20, 30), exactly on slot 9 and one unit from slot 4.
    // Slot 4 wins all the same: slot order decides, not nearness.
    Place(4, 21, 31).Player = level::Player::Red; // no catalogue entry: an empty name
    Objects(38, 58, NoButton);
    EXPECT_EQ(state.Map.HoverObject, 4);
    EXPECT_EQ(host.panels[0], "Unit: ");

    // Slots 1..3 are free, one of them with an owner; the top left pixels would
    // hit them by position alone.
    state.Level.Objects.Record(2).Player = level::Player::Green;
    // Hovering and clicking are both tried, since a free slot must be neither highlighted nor
    // selected.
    for (const int button : {NoButton, LeftButton}) {
        Objects(0, 0, button);
        Objects(1, 1, button);
        EXPECT_EQ(state.Map.HoverObject, 0);
        EXPECT_EQ(state.Map.SelectedObject, 0);
    }
    Place(7, 1, 1);
    Objects(1, 1, LeftButton);
    EXPECT_EQ(state.Map.HoverObject, 7);
    EXPECT_EQ(state.Map.SelectedObject, 7);
}

TEST_F(MapEditingTest, LeftButtonSavesTheEditorThenSelects)
{
    Place(3, 100, 100);
    state.Map.SelectedObject = 8;
    Objects(198, 198, LeftButton);
    EXPECT_EQ(state.Map.SelectedObject, 3);
    // Command1_Click has to run while 8 is still selected. If the selection changed first, the
    // editor's contents would be saved into object 3.
    EXPECT_EQ(editor.calls, (std::vector<std::string>{"UpdateInfo@8", "Command1_Click@8", "UpdateInfo@3"}));

    // A click on empty ground saves into the selection, then selects nothing.
    editor.calls.clear();
    Objects(400, 400, LeftButton);
    EXPECT_EQ(state.Map.SelectedObject, 0);
    EXPECT_EQ(editor.calls, (std::vector<std::string>{"Command1_Click@3", "UpdateInfo@0"}));
}

TEST_F(MapEditingTest, HoverChangesRedrawTheMap)
{
    Place(3, 100, 100);
    Objects(300, 300, NoButton);
    EXPECT_EQ(host.redrawCount, 0);
    Objects(198, 198, NoButton); // enters
    EXPECT_EQ(host.redrawCount, 1);
    // Pixels 198 and 199 both give position 100, so the hovered object stays the same and no
    // redraw is needed.
    Objects(199, 199, NoButton); // stays
    EXPECT_EQ(host.redrawCount, 1);
    Objects(300, 300, NoButton); // leaves
    EXPECT_EQ(host.redrawCount, 2);
}

TEST_F(MapEditingTest, RightButtonMovesTheSelectionAndErasesItsOldMarker)
{
    const struct {
        std::uint8_t x, y; // where the object stands
        // The marked cells are position / 2 plus and minus 2, cut to the map. Position 20 gives 8
        // to 12; position 1 gives -2 to 2, cut to 1 and 2; position 255 gives 125 to 129, cut to
        // 128.
        int left, right;   // the cells marked for repainting, x
        int top, bottom;   // and y
    } cases[] = {{20, 30, 8, 12, 13, 17}, {1, 255, 1, 2, 125, 128}};
    state.Level.Map.Fill(300);
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.x) + ", " + std::to_string(c.y));
        Place(6, c.x, c.y);
        state.Map.SelectedObject = 6;
        host.RedrawMap(); // every cell painted, the marker on top
        std::set<Cell> invalid;
        // The cache is inspected before drawing because the redraw fills the invalid entries
        // again, after which the marked cells could no longer be told apart.
        host.onRedraw = [this, draw = host.onRedraw, &invalid] {
            for (int x = 1; x <= 128; ++x) {
                for (int y = 1; y <= 128; ++y) {
                    if (state.Map.Cache.At(x, y) == ColourCache::Invalid) {
                        invalid.insert({x, y});
                    }
                }
            }
            draw();
        };
        Objects(300, 400, RightButton);
        std::set<Cell> expected;
        for (int x = c.left; x <= c.right; ++x) {
            for (int y = c.top; y <= c.bottom; ++y) {
                expected.insert({x, y});
            }
        }
        EXPECT_EQ(invalid, expected);
        // The target pixel 300 becomes (300 + 2) / 2 = 151, and 400 becomes 201.
        EXPECT_EQ(state.Level.Objects.Record(6).PosX, 151);
        EXPECT_EQ(state.Level.Objects.Record(6).PosY, 201);
        if (c.x == 20) {
            EXPECT_EQ(session.image.Pixel(38, 58), Rgb(0, 100, 0)); // terrain again where the marker was
        }
        // Puts the plain handler back. Otherwise the next round would wrap this one's hook, which
        // still refers to an `invalid` set that no longer exists.
        host.onRedraw = [this] { RedrawMap(state.Level, state.Map, state.Random, session.image, host); };
    }
}

TEST_F(MapEditingTest, MovesOffThePictureAreHeldInThePositionRange)
{
    Place(6, 20, 30);
    state.Map.SelectedObject = 6;
    const struct {
        int px, py;
        std::uint8_t x, y;
    } cases[] = {{510, 511, 255, 255}, {-10, -7, 0, 0}, {-3, 600, 0, 255}, {0, 0, 1, 1}};
    for (const auto& c : cases) {
        Objects(c.px, c.py, RightButton);
        EXPECT_EQ(state.Level.Objects.Record(6).PosX, c.x) << c.px;
        EXPECT_EQ(state.Level.Objects.Record(6).PosY, c.y) << c.py;
    }

    // Without a selection the right button only redraws.
    state.Map.SelectedObject = 0;
    // A full copy of the table, so a write to any slot, not just slot 6, would show.
    const level::ObjectTable before = state.Level.Objects;
    const int redraws = host.redrawCount;
    Objects(100, 100, RightButton);
    EXPECT_EQ(host.redrawCount, redraws + 1);
    EXPECT_TRUE(std::equal(before.begin(), before.end(), state.Level.Objects.begin()));
}

} // namespace
} // namespace tervale::mapview
