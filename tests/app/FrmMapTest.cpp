/*
 * Sends mouse and key events to the map window and checks their effect on the heights, the
 * objects, the picture and the status panels. The toolbar picks the mode first, and the same
 * pointer events then either raise land or hover over, select and move objects. Pointer positions
 * are picture pixels, which the window converts to cells in landscape mode and to finer object
 * positions in unit mode. The last test types into the window and counts the prompts that open.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QMouseEvent>
#include <QTest>
#include <QToolButton>

#include <array>

#include "EditorFixture.h"
#include "mapview/FrmMap.h"
#include "mapview/FrmToolBar.h"
#include "mapview/MapRenderer.h"
#include "shell/QtHost.h"
#include "terrain/LandscapeFilters.h"

namespace tervale::app::test {
namespace {

class FrmMapTest : public EditorFixture {
protected:
    void SetUp() override { StartInstalled(); }
    MapPictureView& Picture() { return *Main().frmMap()->PictureFront(); }

    // A real pointer event on the picture, with the buttons held.
    void Pointer(QEvent::Type type, int px, int py, Qt::MouseButton button, Qt::MouseButtons held)
    {
        const QPointF at(px, py);
        QMouseEvent event(type, at, Picture().mapToGlobal(at), button, held, Qt::NoModifier);
        QApplication::sendEvent(&Picture(), &event);
    }
};

TEST_F(FrmMapTest, ALeftDragInLandscapeModeRaisesByTheBrushTableAndShowsIt)
{
    Main().frmToolBar()->Toolbar(0)->click();
    ASSERT_EQ(Editor().State().Map.Mode, mapview::EditMode::Landscape);
    ASSERT_TRUE(Main().mnuEditMap()->isChecked());
    // The table of four amounts used below belongs to this brush size.
    ASSERT_EQ(Editor().State().Map.BrushSize, 4);
    level::HeightMap& map = Editor().State().Level.Map;
    map.Fill(300);
    // Each cell's colour is compared later, so the cells out of the brush's reach must also be
    // drawn at 300 beforehand.
    Main().mnuRedraw_Click();

    // Press on cell (1, 1), then drag one cell to the right with the button held.
    Pointer(QEvent::MouseButtonPress, 1, 1, Qt::LeftButton, Qt::LeftButton);
    // At 4 pixels a cell, pixel 5 lies in cell 2, and pixel 9 below in cell 3.
    Pointer(QEvent::MouseMove, 5, 1, Qt::NoButton, Qt::LeftButton);
    Pointer(QEvent::MouseButtonRelease, 5, 1, Qt::LeftButton, Qt::NoButton);
    Pointer(QEvent::MouseMove, 9, 1, Qt::NoButton, Qt::NoButton); // no button: no change

    // "8x8" adds 26, 14, 6 and 2 by distance from the centre, across the edges.
    const std::array<int, 4> amount = {26, 14, 6, 2};
    const auto added = [&](int x, int y, int cx, int cy) {
        // The map wraps round, so the shorter way counts: from cell 1 to the last cell d is Size -
        // 1, and Size - d makes that 1.
        const auto distance = [](int a, int b) {
            const int d = std::abs(a - b);
            return std::min(d, level::HeightMap::Size - d);
        };
        // Taking the larger of the two distances gives square rings around the centre, not round
        // ones.
        const int d = std::max(distance(x, cx), distance(y, cy));
        return d < 4 ? amount[static_cast<std::size_t>(d)] : 0;
    };
    for (int x = 1; x <= level::HeightMap::Size; ++x) {
        for (int y = 1; y <= level::HeightMap::Size; ++y) {
            // The press and the one held move each add the full table once: cell (1, 1) gets 26 +
            // 14 and ends at 340.
            const int expected = 300 + added(x, y, 1, 1) + added(x, y, 2, 1);
            ASSERT_EQ(map.Heights(x, y), expected) << x << "," << y;
            const QColor shown = Picture().Image().pixelColor((x - 1) * 4 + 1, (y - 1) * 4 + 1);
            const mapview::Colour colour = mapview::LandColour(expected);
            ASSERT_EQ(shown, QColor(mapview::Red(colour), mapview::Green(colour), mapview::Blue(colour)))
                << x << "," << y;
        }
    }
    EXPECT_EQ(map.Heights(1, 1), 340);
    // The panels follow the last move, made with no button held, to cell (3, 1): 300 + 6 + 14 =
    // 320.
    EXPECT_EQ(Editor().Host().StatusPanel(1), "Height: 320");
    EXPECT_EQ(Editor().Host().StatusPanel(2), "X: 3");
    EXPECT_EQ(Editor().Host().StatusPanel(3), "Y: 1");
}

TEST_F(FrmMapTest, UnitModeHoversSelectsAndMovesObjects)
{
    Main().frmToolBar()->Toolbar(1)->click();
    ASSERT_EQ(Editor().State().Map.Mode, mapview::EditMode::Unit);
    shell::ProgramState& state = Editor().State();
    // With the table emptied, the object in slot 5 is the sole one the pointer can find.
    terrain::DeleteAllObjects(state.Level.Objects);
    const level::CatalogueEntry& kind = state.Catalogue.Entry(3);
    level::ObjectRecord& record = state.Level.Objects.Record(5);
    record.UnitId1 = kind.UnitId1;
    record.UnitId2 = kind.UnitId2;
    record.Player = level::ListIndexToPlayer(kind.UnitPlayer);
    record.PosX = 20;
    record.PosY = 30;

    // Object positions are 2 pixels apart and count from 1: 38 / 2 + 1 = 20 and 58 / 2 + 1 = 30,
    // right on the object.
    Pointer(QEvent::MouseMove, 38, 58, Qt::NoButton, Qt::NoButton);
    EXPECT_EQ(Editor().Host().StatusPanel(1),
              "Unit: " + state.Catalogue.Entry(*state.Catalogue.FindCatalogueEntry(record)).Name);
    EXPECT_EQ(state.Map.HoverObject, 5);
    // Hovering must not select; 0 stands for no object in both fields.
    EXPECT_EQ(state.Map.SelectedObject, 0);

    Pointer(QEvent::MouseButtonPress, 38, 58, Qt::LeftButton, Qt::LeftButton);
    EXPECT_EQ(state.Map.SelectedObject, 5);
    Pointer(QEvent::MouseButtonRelease, 38, 58, Qt::LeftButton, Qt::NoButton);

    Pointer(QEvent::MouseMove, 200, 300, Qt::NoButton, Qt::NoButton);
    EXPECT_EQ(Editor().Host().StatusPanel(1), "Unit: ");
    EXPECT_EQ(state.Map.HoverObject, 0);
    // The right button moves the selected object to the pointer, although nothing is under it: 200
    // / 2 + 1 = 101 and 300 / 2 + 1 = 151.
    Pointer(QEvent::MouseButtonPress, 200, 300, Qt::RightButton, Qt::RightButton);
    EXPECT_EQ(record.PosX, 101);
    EXPECT_EQ(record.PosY, 151);
    EXPECT_EQ(state.Map.SelectedObject, 5);
}

TEST_F(FrmMapTest, TheHiddenPromptOpensOnlyAfterTheSevenLetters)
{
    int asked = 0;
    // The asker answers with an empty optional, so the prompt yields no command and the test goes
    // on without a dialog.
    Editor().Host().SetTextAsker([&](const std::string& prompt, const std::string& title) {
        ++asked;
        EXPECT_EQ(prompt, "Geef je commando hier op:");
        EXPECT_EQ(title, "Commando");
        return std::optional<std::string>();
    });
    FrmMap& map = *Main().frmMap();
    const struct {
        const char* typed;
        int asks; // prompts opened so far
    } steps[] = {
        {"Vexmora", 0}, // letter case counts
        {"xvexmora", 1},
        {"mora", 1}, // after the prompt the buffer starts from "Map"
        {"vexmora", 2},
    };
    // One window takes all the steps, so letters carry over from step to step and the counts add
    // up; the order of the table matters.
    for (const auto& step : steps) {
        QTest::keyClicks(&map, step.typed);
        EXPECT_EQ(asked, step.asks) << step.typed;
    }
    EXPECT_TRUE(m_messages.empty());
}

} // namespace
} // namespace tervale::app::test
