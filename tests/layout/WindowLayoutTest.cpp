/*
 * Tests the placing of windows and the WINDOWS section of the settings file. The first two tests
 * are tables that hand rectangles, sizes and screens to plain functions and compare the rectangles
 * that come back. The last two send a layout through Write and Read in a temporary tervale.cfg:
 * the sections already there must keep their bytes, and a bad child entry costs that entry alone,
 * while a bad main window makes Read return nothing.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "TempFolder.h"
#include "TextFiles.h"
#include "layout/WindowLayout.h"

namespace tervale::test {
namespace {

using layout::Rect;
using layout::Size;
using layout::WindowLayout;

std::string Show(const Rect& rect)
{
    return std::to_string(rect.X) + "," + std::to_string(rect.Y) + " " + std::to_string(rect.Width) + "x" +
           std::to_string(rect.Height);
}

// The screen sharing the largest area with the window is chosen, or the first in the list when
// none shares any. A window too large for it shrinks, unless its size is fixed, and then moves
// just far enough to lie inside. An axis that already fits keeps its position.
TEST(ClampToScreensTest, WindowsComeBackOntoTheScreensThatExist)
{
    const Rect laptop{0, 0, 1366, 768};
    const Rect right{1366, -200, 1920, 1080}; // a second screen, its top above the first's
    struct Case {
        const char* what;
        std::vector<Rect> screens;
        Rect window;
        // A fixed-size window that is too large lines up with the screen's left and top edges and
        // hangs over on the right and bottom.
        bool fixedSize;
        Rect expected;
    };
    // Off the right and bottom, 1366 - 800 gives X 566 and 768 - 600 gives Y 168. The window
    // across both screens shares a strip 100 wide with the first and 700 wide with the second, so
    // it moves right to 1366.
    const std::vector<Case> cases{
        {"inside stays", {laptop}, {100, 50, 800, 600}, false, {100, 50, 800, 600}},
        {"exactly the screen stays", {laptop}, {0, 0, 1366, 768}, false, {0, 0, 1366, 768}},
        {"partly off the right and bottom", {laptop}, {1000, 600, 800, 600}, false, {566, 168, 800, 600}},
        {"partly off the left and top", {laptop}, {-300, -20, 800, 600}, false, {0, 0, 800, 600}},
        {"wholly off comes onto the primary", {laptop, right}, {5000, 3000, 800, 600}, false, {566, 168, 800, 600}},
        {"wholly off to the left", {laptop}, {-2000, 100, 800, 600}, false, {0, 100, 800, 600}},
        {"larger than the screen shrinks", {laptop}, {-10, -10, 2560, 1440}, false, {0, 0, 1366, 768}},
        {"fixed size keeps its size", {laptop}, {-10, -10, 2560, 1440}, true, {0, 0, 2560, 1440}},
        {"fixed size partly off moves", {laptop}, {1000, 0, 515, 540}, true, {851, 0, 515, 540}},
        {"on the second screen stays there", {laptop, right}, {2000, -100, 800, 600}, false, {2000, -100, 800, 600}},
        {"across both goes to the one it shares most of",
         {laptop, right},
         {1266, 0, 800, 600},
         false,
         {1366, 0, 800, 600}},
        {"above the second screen's top", {laptop, right}, {2000, -400, 800, 600}, false, {2000, -200, 800, 600}},
        {"larger than the second screen shrinks to it",
         {laptop, right},
         {1400, 0, 3000, 2000},
         false,
         {1366, -200, 1920, 1080}},
        {"without screens stays", {}, {5000, 3000, 800, 600}, false, {5000, 3000, 800, 600}},
    };
    for (const Case& c : cases) {
        const Rect clamped = layout::ClampToScreens(c.window, c.screens, c.fixedSize);
        EXPECT_EQ(clamped, c.expected) << c.what << ": got " << Show(clamped);
    }
}

// Windows keep their order. One whose lower edge would pass bottom starts a new column, placed a
// gap of 10 beyond the widest window of the column before.
TEST(StackInColumnsTest, WindowsThatDoNotFitBelowStartANewColumn)
{
    const std::vector<Size> windows{{300, 400}, {250, 200}, {200, 150}};
    struct Case {
        const char* what;
        int bottom;
        std::vector<Rect> expected;
    };
    // The third window would end at 620 + 150 = 770: within 800, but past 700, so there it moves
    // to X 10 + 300 + 10 = 320. The first window of a column stays even when it is too tall,
    // otherwise a bottom of 100 could place nothing.
    const std::vector<Case> cases{
        {"all fit in one column", 800, {{10, 0, 300, 400}, {10, 410, 250, 200}, {10, 620, 200, 150}}},
        {"the last goes beside", 700, {{10, 0, 300, 400}, {10, 410, 250, 200}, {320, 0, 200, 150}}},
        {"two beside the first", 500, {{10, 0, 300, 400}, {320, 0, 250, 200}, {320, 210, 200, 150}}},
        {"too tall alone stays", 100, {{10, 0, 300, 400}, {320, 0, 250, 200}, {580, 0, 200, 150}}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(layout::StackInColumns(windows, 10, 0, 10, c.bottom), c.expected) << c.what;
    }
    const std::vector<Rect> places = layout::StackInColumns(windows, 10, 0, 10, 500);
    // The right edges are 310, 570 and 520, so the width is 570 - 10 = 560; the tallest column
    // gives 400. The parentheses keep the macro from splitting the braces at their commas.
    EXPECT_EQ(layout::Bounds(places), (Rect{10, 0, 560, 400}));
}

TEST(WindowLayoutFileTest, ALayoutReadsBackAndTheOtherSectionsStayByteForByte)
{
    TempFolder folder;
    const auto file = folder / "tervale.cfg";
    const std::string options = "[SECTION=OPTIONS]\r\nPATH=/games/q3/\r\n[EOS]\r\n";
    const std::string recent = "[SECTION=RECENT]\r\nLEVEL1=/levels/a\r\n[EOS]\r\n";
    WriteText(file, options + recent);

    WindowLayout layout;
    layout.Main = {-8, 20, 1366, 700};
    layout.MainMaximized = true;
    layout.Children = {{"frmMap", {1, 1, 515, 540}}, {"mdiAllies", {560, -4, 300, 200}}};
    // Zero is a valid zoom and must come back as 0, not as the default of 100.
    layout.Zoom = 0;
    layout.ScrollX = 120;
    layout.ScrollY = 40;
    ASSERT_TRUE(layout.Write(file).ok);
    std::string text = ReadText(file);
    EXPECT_TRUE(text.starts_with(options + recent)) << text;

    auto read = WindowLayout::Read(file);
    ASSERT_TRUE(read);
    EXPECT_EQ(read->Main, layout.Main);
    EXPECT_TRUE(read->MainMaximized);
    EXPECT_EQ(read->Zoom, 0);
    EXPECT_EQ(read->ScrollX, 120);
    EXPECT_EQ(read->ScrollY, 40);
    // Child names are looked up without regard to case.
    EXPECT_EQ(read->ChildFrame("FRMMAP"), (Rect{1, 1, 515, 540}));
    EXPECT_EQ(read->ChildFrame("mdiAllies"), (Rect{560, -4, 300, 200}));

    // The next exit's layout replaces the section: a window no longer shown is gone.
    layout.Children.pop_back();
    layout.MainMaximized = false;
    ASSERT_TRUE(layout.Write(file).ok);
    EXPECT_TRUE(ReadText(file).starts_with(options + recent));
    read = WindowLayout::Read(file);
    ASSERT_TRUE(read);
    EXPECT_FALSE(read->MainMaximized);
    EXPECT_FALSE(read->ChildFrame("mdiAllies"));
    EXPECT_EQ(read->Children.size(), 1U);
}

TEST(WindowLayoutFileTest, EntriesThatCannotBeReadAreLeftOut)
{
    TempFolder folder;
    const auto file = folder / "tervale.cfg";
    EXPECT_FALSE(WindowLayout::Read(file)) << "a missing file";
    WriteText(file, "[SECTION=OPTIONS]\r\nPATH=/games/q3/\r\n[EOS]\r\n");
    EXPECT_FALSE(WindowLayout::Read(file)) << "no section";

    // A width of 0 voids the whole layout, although the child entry beside it is good.
    WriteText(file, "[SECTION=WINDOWS]\r\nMAINWINDOW=10,10,0,500\r\nfrmMap=1,1,515,540\r\n[EOS]\r\n");
    EXPECT_FALSE(WindowLayout::Read(file)) << "a main window without size";

    // Every entry but the main window and frmHelp is wrong in its own way: a negative zoom, too
    // few or too many numbers, a letter, a space, a number beyond 32 bits, and a height out of
    // range. Zoom and scroll then fall back to their defaults.
    WriteText(file, "[SECTION=WINDOWS]\r\n"
                    "MAINWINDOW=10,20,800,600\r\n"
                    "MAPZOOM=-5\r\n"
                    "MAPSCROLL=3\r\n"
                    "frmMap=1,1,515\r\n"
                    "frmUnit=1,1,515,540,7\r\n"
                    "mdiAllies=x,1,100,100\r\n"
                    "frmToolBar=1, 1,100,100\r\n"
                    "frmAbout=99999999999,1,100,100\r\n"
                    "mdiPath=5,6,100,200000\r\n"
                    "frmHelp=5,6,100,200\r\n"
                    "[EOS]\r\n");
    const auto read = WindowLayout::Read(file);
    ASSERT_TRUE(read);
    EXPECT_EQ(read->Main, (Rect{10, 20, 800, 600}));
    EXPECT_EQ(read->Zoom, 100);
    EXPECT_EQ(read->ScrollX, 0);
    ASSERT_EQ(read->Children.size(), 1U);
    EXPECT_EQ(read->Children.front().Name, "frmHelp");
}

} // namespace
} // namespace tervale::test
