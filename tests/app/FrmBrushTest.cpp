/*
 * Drives a started editor through its brush panel, size menu and map picture, then reads the map
 * state and height map to see what came of it. The panel and the menu set the same brush fields,
 * so a change made in one must show in the other. Strokes go to the picture as mouse events given
 * in cells; it turns them into height changes, undo steps and a brush outline. Landscape mode is
 * switched on before each test, and a stroke needs its press, moves and release in that order.
 */
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDockWidget>
#include <QLabel>
#include <QMouseEvent>
#include <QSpinBox>
#include <QToolButton>

#include <set>
#include <utility>

#include "EditorFixture.h"
#include "mapview/FrmBrush.h"
#include "mapview/FrmMap.h"
#include "mapview/FrmToolBar.h"
#include "shell/QtHost.h"

namespace tervale::app::test {
namespace {

class FrmBrushTest : public EditorFixture {
protected:
    void SetUp() override
    {
        StartInstalled();
        Main().frmToolBar()->Toolbar(0)->click(); // landscape mode
    }
    FrmBrush& Panel() { return *Main().frmBrush(); }
    MapPictureView& Picture() { return *Main().frmMap()->PictureFront(); }
    mapview::MapState& Map() { return Editor().State().Map; }
    level::HeightMap& Heights() { return Editor().State().Level.Map; }

    // A move has no button of its own, just those held; a release names its button but no longer
    // holds it. Qt reports the two separately, so callers pass both.
    void Pointer(QEvent::Type type, int cx, int cy, Qt::MouseButton button, Qt::MouseButtons held,
                 Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        // Cells count from 1 and are 4 pixels wide: cell 10 gives 4 * 9 + 1 = 37, inside its span
        // of 36 to 39.
        const QPointF at(4 * (cx - 1) + 1, 4 * (cy - 1) + 1);
        QMouseEvent event(type, at, Picture().mapToGlobal(at), button, held, modifiers);
        QApplication::sendEvent(&Picture(), &event);
    }
    void Click(int cx, int cy, Qt::MouseButton button, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        Pointer(QEvent::MouseButtonPress, cx, cy, button, button, modifiers);
        Pointer(QEvent::MouseButtonRelease, cx, cy, button, Qt::NoButton, modifiers);
    }
};

TEST_F(FrmBrushTest, ThePanelAndTheSizeMenuSetOneBrush)
{
    // Landscape mode shows the panel, floating beside the palette; unit mode hides it.
    QDockWidget& dock = *Main().BrushDock();
    ASSERT_TRUE(dock.isVisible());
    EXPECT_EQ(dock.windowTitle(), "Brush");
    EXPECT_TRUE(dock.isFloating());
    const QWidget& palette = *Main().frmToolBar()->parentWidget();
    // A floating dock's geometry is in screen coordinates, so the palette's right edge is mapped
    // to the screen before the two are compared.
    EXPECT_GT(dock.geometry().left(), palette.mapToGlobal(QPoint(palette.width(), 0)).x());
    EXPECT_TRUE(Main().mnuBrushPanel()->isChecked());
    Main().frmToolBar()->Toolbar(1)->click();
    EXPECT_FALSE(dock.isVisible());
    EXPECT_FALSE(Main().mnuBrushPanel()->isChecked());
    // The menu item brings the panel back without leaving unit mode.
    Main().mnuBrushPanel()->trigger();
    EXPECT_TRUE(dock.isVisible());
    // Docked, it takes the right side of the main window.
    dock.setFloating(false);
    EXPECT_EQ(Main().dockWidgetArea(&dock), Qt::RightDockWidgetArea);
    EXPECT_TRUE(Main().BS(4)->isChecked());

    Panel().Tool()->setCurrentIndex(Panel().Tool()->findText("Smooth"));
    Panel().Shape()->setCurrentIndex(Panel().Shape()->findText("Soft round"));
    Panel().Radius()->setValue(12);
    Panel().Strength()->setValue(40);
    EXPECT_EQ(Map().Sculpt.Tool, sculpt::SculptTool::Smooth);
    EXPECT_EQ(Map().Sculpt.Shape, sculpt::BrushShape::Soft);
    EXPECT_EQ(Map().BrushSize, 12);
    EXPECT_EQ(Map().Sculpt.Strength, 40);
    for (int size = 1; size <= 4; ++size) {
        EXPECT_FALSE(Main().BS(size)->isChecked()) << "the size menu names square brushes only";
    }

    Main().BS(2)->trigger();
    EXPECT_EQ(Map().Sculpt.Shape, sculpt::BrushShape::Square);
    EXPECT_EQ(Map().BrushSize, 2);
    // The menu's choice must travel back into the panel, replacing the soft brush of radius 12.
    EXPECT_EQ(Panel().Shape()->currentText(), "Square");
    EXPECT_EQ(Panel().Radius()->value(), 2);
    EXPECT_TRUE(Main().BS(2)->isChecked());
    // The tool and the strength stay as they were.
    EXPECT_EQ(Map().Sculpt.Tool, sculpt::SculptTool::Smooth);
    EXPECT_EQ(Map().Sculpt.Strength, 40);
}

TEST_F(FrmBrushTest, CtrlClickPicksTheFlattenHeightAndAStrokeIsOneStep)
{
    Heights().Fill(300);
    Heights().Heights(10, 10) = 555;
    Main().mnuRedraw_Click();

    // Ctrl+click picks, and its drag changes nothing.
    Pointer(QEvent::MouseButtonPress, 10, 10, Qt::LeftButton, Qt::LeftButton, Qt::ControlModifier);
    Pointer(QEvent::MouseMove, 12, 10, Qt::NoButton, Qt::LeftButton, Qt::ControlModifier);
    Pointer(QEvent::MouseButtonRelease, 12, 10, Qt::LeftButton, Qt::NoButton, Qt::ControlModifier);
    EXPECT_EQ(Map().Sculpt.PickedHeight, 555);
    EXPECT_EQ(Editor().Host().StatusText(), "Flatten height: 555");
    EXPECT_EQ(Panel().FlattenHeight()->text(), "555");
    EXPECT_EQ(Heights().Heights(12, 10), 300);
    EXPECT_FALSE(Main().mnuUndo()->isEnabled());

    // A middle drag with a round brush flattens to it, as one step.
    Panel().Shape()->setCurrentIndex(Panel().Shape()->findText("Round"));
    Panel().Radius()->setValue(3);
    Pointer(QEvent::MouseButtonPress, 40, 40, Qt::MiddleButton, Qt::MiddleButton);
    Pointer(QEvent::MouseMove, 41, 40, Qt::NoButton, Qt::MiddleButton);
    Pointer(QEvent::MouseMove, 44, 40, Qt::NoButton, Qt::MiddleButton);
    Pointer(QEvent::MouseButtonRelease, 44, 40, Qt::MiddleButton, Qt::NoButton);
    // A radius of 3 reaches 2 cells each way, so a stroke from 40 to 44 flattens x from 38 to 46.
    // At y = 43, 3 cells off, the ground stays at 300.
    for (int x = 38; x <= 46; ++x) {
        EXPECT_EQ(Heights().Heights(x, 40), 555) << x;
    }
    EXPECT_EQ(Heights().Heights(40, 43), 300);
    EXPECT_EQ(Main().mnuUndo()->text().left(20), "Undo Flatten terrain");
    Main().mnuUndo()->trigger();
    // Cell 42 lies within reach of all three centres, 40, 41 and 44, so a single undo has to take
    // back their combined effect.
    EXPECT_NE(Heights().Heights(42, 40), 555);
    EXPECT_FALSE(Main().mnuUndo()->isEnabled()) << "the whole stroke was one step";
    Main().mnuRedo()->trigger();
    EXPECT_EQ(Heights().Heights(42, 40), 555);
}

TEST_F(FrmBrushTest, TheOutlineFollowsTheBrushesShape)
{
    Panel().Shape()->setCurrentIndex(Panel().Shape()->findText("Soft round"));
    Panel().Radius()->setValue(5);
    Pointer(QEvent::MouseMove, 64, 64, Qt::NoButton, Qt::NoButton);
    // Collecting cells in a set makes the result independent of how the outline is cut into
    // rectangles. Pixel 252 goes back to cell 252 / 4 + 1 = 64.
    std::set<std::pair<int, int>> outlined;
    for (const QRect& rect : Picture().Outline()) {
        for (int x = rect.left(); x <= rect.right(); x += 4) {
            for (int y = rect.top(); y <= rect.bottom(); y += 4) {
                outlined.insert({x / 4 + 1, y / 4 + 1});
            }
        }
    }
    std::set<std::pair<int, int>> disc;
    for (int dx = -4; dx <= 4; ++dx) {
        for (int dy = -4; dy <= 4; ++dy) {
            // The limit is strict: (3, 3) gives 18 and is inside, (3, 4) gives exactly 25 and is
            // outside.
            if (dx * dx + dy * dy < 25) {
                disc.insert({64 + dx, 64 + dy});
            }
        }
    }
    EXPECT_EQ(outlined, disc);
    // The square's outline is its one square, as before.
    Main().BS(3)->trigger();
    // No pointer event follows the menu choice, so the outline must be rebuilt at the last
    // position. Size 3 spans 5 cells, 62 to 66: from pixel 244, 20 pixels wide.
    ASSERT_EQ(Picture().Outline().size(), 1U);
    EXPECT_EQ(Picture().Outline().front(), QRect(4 * 61, 4 * 61, 20, 20));
}

} // namespace
} // namespace tervale::app::test
