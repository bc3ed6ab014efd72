// The window layout is kept in the settings at exit and comes back at the
// next start, brought onto the screen that exists then (1024 x 768 here).
#include <gtest/gtest.h>

#include <QApplication>
#include <QGuiApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QScreen>

#include <string>
#include <vector>

#include "EditorFixture.h"
#include "TextFiles.h"
#include "WindowFrames.h"
#include "layout/WindowLayout.h"
#include "mapview/FrmMap.h"
#include "mapview/FrmToolBar.h"
#include "shell/HelpWindow.h"

namespace tervale::app::test {
namespace {

class WindowPlacesTest : public EditorFixture {
protected:
    // Ends the run through the exit sequence, as the user's Exit does.
    void Exit()
    {
        Main().close();
        ASSERT_EQ(m_programEnds, 1);
        m_programEnds = 0;
    }
};

TEST_F(WindowPlacesTest, TheLayoutAtExitComesBackAtTheNextStart)
{
    StartInstalled();
    const std::string otherSections = tervale::test::ReadText(Settings());
    // The user maximises the main window and moves the windows in it.
    Main().showMaximized();
    QApplication::processEvents();
    FrameOf(Main().frmMap())->move(30, 40);
    FrameOf(Main().Tools().mdiAllies)->move(540, 280);
    FrameOf(Main().frmToolBar())->move(620, 20);
    Main().frmMap()->SetZoomPercent(200);
    Main().frmMap()->SetScrollPosition({100, 150});
    // A window made when first asked for, which the user sized.
    Main().mnuHelpContents_Click();
    FrameOf(Main().Help())->setGeometry(100, 120, 400, 300);
    Exit();

    const std::string text = tervale::test::ReadText(Settings());
    EXPECT_TRUE(text.starts_with(otherSections)) << text;
    const auto kept = layout::WindowLayout::Read(Settings());
    ASSERT_TRUE(kept);
    EXPECT_TRUE(kept->MainMaximized);
    EXPECT_EQ(kept->Zoom, 200);
    EXPECT_EQ(kept->ScrollX, 100);
    EXPECT_EQ(kept->ScrollY, 150);
    EXPECT_TRUE(kept->ChildFrame("frmMap"));
    // Only the windows shown: the palette hid the object editor.
    EXPECT_FALSE(kept->ChildFrame("frmUnit"));

    Start();
    EXPECT_TRUE(Main().isMaximized());
    EXPECT_EQ(Main().frameGeometry(), QGuiApplication::primaryScreen()->availableGeometry());
    EXPECT_EQ(FrameOf(Main().frmMap())->pos(), QPoint(30, 40));
    EXPECT_EQ(FrameOf(Main().Tools().mdiAllies)->pos(), QPoint(540, 280));
    EXPECT_EQ(FrameOf(Main().frmToolBar())->pos(), QPoint(620, 20));
    EXPECT_EQ(Main().frmMap()->ZoomPercent(), 200);
    EXPECT_EQ(Main().frmMap()->ScrollPosition(), QPoint(100, 150));
    // It takes its place and size when it is made again.
    Main().mnuHelpContents_Click();
    EXPECT_EQ(FrameOf(Main().Help())->geometry(), QRect(100, 120, 400, 300));
}

TEST_F(WindowPlacesTest, ALayoutFromALargerScreenIsBroughtOntoThisOne)
{
    RecordGameInRegistry();
    WriteSetting("options", "path", GameFolder().string());
    // As a 1920 x 1200 screen left it: the main window not maximised, the
    // map window at its far side, the palette beyond where this screen ends.
    layout::WindowLayout large;
    large.Main = {300, 150, 1600, 1000};
    large.Children = {
        {"frmMap", {1000, 400, 600, 500}}, {"mdiAllies", {-40, 10, 300, 200}}, {"frmToolBar", {3000, 2000, 200, 300}}};
    large.Zoom = 300;
    ASSERT_TRUE(large.Write(Settings()).ok);
    Start();
    m_messages.clear();

    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    EXPECT_FALSE(Main().isMaximized());
    EXPECT_TRUE(screen.contains(Main().frameGeometry())) << Show(Main().frameGeometry());
    EXPECT_EQ(Main().frameGeometry().size(), screen.size()) << "shrunk to the screen";
    const QRect view = Main().MdiArea()->viewport()->rect();
    for (QWidget* window : {static_cast<QWidget*>(Main().frmMap()), Main().Tools().mdiAllies,
                            static_cast<QWidget*>(Main().frmToolBar())}) {
        const QMdiSubWindow* frame = FrameOf(window);
        EXPECT_TRUE(view.contains(frame->geometry()))
            << window->objectName().toStdString() << " at " << Show(frame->geometry()) << " in " << Show(view);
    }
    // Windows of a fixed size keep it; their places come as near the kept ones as the area allows.
    EXPECT_EQ(FrameOf(Main().Tools().mdiAllies)->pos(), QPoint(0, 10));
    EXPECT_EQ(FrameOf(Main().frmToolBar())->geometry().bottomRight(), view.bottomRight());
    EXPECT_EQ(Main().frmMap()->ZoomPercent(), 300);

    // A main window kept wholly off every screen comes back onto this one, at its size.
    Exit();
    large.Main = {-3000, 5000, 800, 600};
    ASSERT_TRUE(large.Write(Settings()).ok);
    Start();
    EXPECT_TRUE(screen.contains(Main().frameGeometry())) << Show(Main().frameGeometry());
    EXPECT_EQ(Main().geometry().size(), QSize(800, 600));
}

} // namespace
} // namespace tervale::app::test
