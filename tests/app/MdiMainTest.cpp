#include <gtest/gtest.h>

#include <algorithm>

#include <QAction>
#include <QMenu>
#include <QMenuBar>

#include "EditorFixture.h"
#include "LevelSession.h"
#include "level/LevelFiles.h"
#include "preview/FrmView3D.h"
#include "settings/SettingsReader.h"
#include "shell/AboutWindow.h"
#include "shell/QtHost.h"

namespace tervale::app::test {
namespace {

// The editor started on the game's levl2001.
class MdiMainTest : public EditorFixture {
protected:
    // Also called in the middle of the exit test to start over with a new editor.
    void SetUp() override { StartInstalled(); }
    // The path without an extension, in the form the recent list, the settings and the level
    // loader use.
    std::string Level() const { return LevelsFolder().string() + "/levl2001"; }
};

// Every item of a menu, depth first, as "caption name" and its shortcuts,
// with submenus indented.
void ListMenu(const QList<QAction*>& actions, const std::string& indent, std::vector<std::string>& lines)
{
    for (QAction* action : actions) {
        // A separator is listed by its object name too, so its place in the menu is checked as
        // well.
        const std::string caption = action->isSeparator() ? "-" : action->text().toStdString();
        std::string line = indent + caption + " " + action->objectName().toStdString();
        for (const QKeySequence& shortcut : action->shortcuts()) {
            // The portable form spells a shortcut alike on every platform, where the native form
            // may not.
            line += " [" + shortcut.toString(QKeySequence::PortableText).toStdString() + "]";
        }
        lines.push_back(line);
        // Null for a plain item, which ends the recursion there.
        if (QMenu* sub = action->menu()) {
            ListMenu(sub->actions(), indent + "  ", lines);
        }
    }
}

TEST_F(MdiMainTest, TheMenuTreeHasItsCaptionsAndNames)
{
    std::vector<std::string> lines;
    ListMenu(Main().menuBar()->actions(), "", lines);
    // The list is complete and ordered: adding, moving or renaming an item, or changing a
    // shortcut, needs the same change here. The one recent level is the one the editor was started
    // on.
    const std::vector<std::string> expected = {
        "&File mnuFile",
        "  &Save mnuSave [Ctrl+S]",
        "  &Open... mnuOpen [Ctrl+O]",
        "  &New level... mnuNew",
        "  Save &As... mnuSaveAs",
        "  Recent levels mnuRecent",
        "    &1 " + Level() + " mnuRecentLevel",
        "  &Import heightmap... mnuImportHeightmap",
        "  E&xport heightmap... mnuExportHeightmap",
        "  Export map &picture... mnuExportMapPicture",
        "  - streepzoveel01",
        "  &Check for new version... mnuCheckNewVersion",
        "  - mnuStreep1",
        "  &Exit mnuExit [Ctrl+Q]",
        "&Mode mnuMode",
        "  &Unit editor mnuEditUnit [Ctrl+U]",
        "  &Map editor mnuEditMap [Ctrl+L]",
        "&Edit mnuEdit",
        "  Undo mnuUndo [Ctrl+Z]",
        "  Redo mnuRedo [Ctrl+Shift+Z] [Ctrl+Y]",
        "  - mnuUndoSeparator",
        "  Select by kind/owner... mnuSelectBy",
        "  3D Preview mnu3DPreview",
        "  Brush size mnuBrushSize",
        "    1x1 BS [Ctrl+1]",
        "    2x2 BS [Ctrl+2]",
        "    4x4 BS [Ctrl+3]",
        "    8x8 BS [Ctrl+4]",
        "&View mnuView",
        "  Zoom &in mnuZoomIn [Ctrl++] [Ctrl+=]",
        "  Zoom &out mnuZoomOut [Ctrl+-]",
        "  - mnuZoomSeparator",
        "  50 % mnuZoom50",
        "  100 % mnuZoom100 [Ctrl+0]",
        "  200 % mnuZoom200",
        "  300 % mnuZoom300",
        "  400 % mnuZoom400",
        "  &Fit mnuZoomFit",
        "  - mnuPanelsSeparator",
        "  &Brush panel mnuBrushPanel",
        "&Actions mnuActions",
        "  Redraw map mnuRedraw [F5]",
        "  Objects mnuObjects",
        "    Random nature-spread mnuSpread",
        "    Delete all objects mnuDeleteAllObjects",
        "  Map Editing mnuMap",
        "    Clear map mnuClear",
        "    Smooth Landscape mnuSmoothLS",
        "    Make more relief mnuMakeMoreRelief",
        "    - mnustreep8370",
        "    Create random map! mnuCreateRandom",
        "  Balance... mnuBalance",
        "  Preferences mnuPref",
        "    Change path... mnuPathChange",
        "&Help mnuHelp",
        "  &Contents... mnuHelpContents [F1]",
        "  &About mnuAbout",
    };
    EXPECT_EQ(lines, expected);
    // The four brush items share the object name BS, so the Index property is what tells them
    // apart.
    for (int index = 1; index <= 4; ++index) {
        EXPECT_EQ(Main().BS(index)->property("Index").toInt(), index);
    }
}

TEST_F(MdiMainTest, ABrushSizeItemChecksOnlyItself)
{
    Main().BS(2)->trigger();
    for (int index = 1; index <= 4; ++index) {
        EXPECT_EQ(Main().BS(index)->isChecked(), index == 2) << index;
    }
    // The state holds the item's index, not the width in cells: index 3 is the 4x4 brush and index
    // 4 the 8x8 one.
    EXPECT_EQ(Editor().State().Map.BrushSize, 2);
}

TEST_F(MdiMainTest, ModeItemsSwitchTheModeAndKeepOneChecked)
{
    Main().mnuEditMap()->trigger();
    EXPECT_EQ(Editor().State().Map.Mode, mapview::EditMode::Landscape);
    Main().mnuEditMap()->trigger(); // a second click does not clear it
    // Triggering a lone checkable action twice would uncheck it, so this holds only while the two
    // modes exclude each other.
    EXPECT_TRUE(Main().mnuEditMap()->isChecked());
    EXPECT_FALSE(Main().mnuEditUnit()->isChecked());
    Main().mnuEditUnit()->trigger();
    EXPECT_EQ(Editor().State().Map.Mode, mapview::EditMode::Unit);
    EXPECT_FALSE(Main().mnuEditMap()->isChecked());
}

TEST_F(MdiMainTest, ExitWithCancelStaysButHasWrittenTheLevel)
{
    // Flipping a bit changes the record whatever value the level gave it.
    Editor().State().Level.Objects.Record(9).Direction ^= 1; // a change to lose
    m_answers = {shell::MessageAnswer::Cancel};
    // False means the close event was refused, which is how Cancel keeps the window open.
    EXPECT_FALSE(Main().close());
    EXPECT_TRUE(Main().isVisible());
    EXPECT_EQ(m_programEnds, 0);
    ASSERT_EQ(m_messages.size(), 1u);
    EXPECT_EQ(m_messages[0].text, "Do you want to save the level?");
    EXPECT_EQ(m_messages[0].title, "Exit Tervale");
    EXPECT_EQ(m_messages[0].buttons, shell::MessageButtons::YesNoCancel);
    // The level's path is stored for the next session even though the exit was called off.
    EXPECT_EQ(settings::ReadSetting(Settings(), "last session", "level", ""), Level());
}

TEST_F(MdiMainTest, ExitWithYesSavesAndEndsWithNoEndsWithoutSaving)
{
    const struct {
        shell::MessageAnswer answer;
        // 0 marks the case where the file must keep its old height, which is compared with the
        // value read before the loop.
        std::int16_t savedHeight;
    } cases[] = {{shell::MessageAnswer::No, 0}, {shell::MessageAnswer::Yes, 777}};
    // Read once, before any edit. The No case runs first, so the file has not yet been given 777
    // when it is compared with this.
    const std::int16_t before = Editor().State().Level.Map.Heights(5, 6);
    for (const auto& c : cases) {
        Editor().State().Level.Map.Heights(5, 6) = 777;
        // Cleared for each answer, since each pass expects exactly one program end.
        m_programEnds = 0;
        m_answers = {c.answer};
        Main().mnuExit_Click();
        EXPECT_EQ(m_programEnds, 1);
        // A separate session reads the height from disk; the editor's own map holds 777 after
        // either answer.
        tervale::test::LevelSession saved;
        ASSERT_TRUE(saved.Load(Level(), level::LoadMode::ReadOnly).ok);
        EXPECT_EQ(saved.state.Level.Map.Heights(5, 6), c.savedHeight == 0 ? before : c.savedHeight);
        SetUp(); // a fresh editor for the next answer
    }
}

TEST_F(MdiMainTest, OpenLoadsTheChosenFileLowerCasedWithoutItsExtension)
{
    // The copies get lower-case extensions while the chooser below returns an upper-case name, so
    // the load has to cope with both spellings.
    fs::copy_file(LevelsFolder() / "levl2001.DAT", LevelsFolder() / "levl2003.dat");
    fs::copy_file(LevelsFolder() / "levl2001.HDR", LevelsFolder() / "levl2003.hdr");
    std::string startFolder;
    QString filter;
    // Replaces the dialog and keeps what it was given, so the start folder and the filter can be
    // checked afterwards.
    Editor().Host().SetFileChooser([&](const std::string& folder, const QString& given) {
        startFolder = folder;
        filter = given;
        return std::optional<std::string>(LevelsFolder().string() + "/LEVL2003.DAT");
    });
    Editor().State().Map.SelectedObject = 3;
    Main().mnuOpen_Click();
    EXPECT_EQ(Editor().State().Map.SelectedObject, 0) << "a selection outlived its level";
    EXPECT_EQ(startFolder, Editor().State().LevelsFolder);
    EXPECT_EQ(filter, "Quarrow 3 Levels (*.DAT *.dat)");
    std::string expected = LevelsFolder().string() + "/levl2003";
    // The folder part is lowered too, not just the file name. The cast to unsigned char is needed
    // because tolower is undefined for negative char values.
    std::transform(expected.begin(), expected.end(), expected.begin(),
                   [](char c) { return static_cast<char>(std::tolower(static_cast<unsigned char>(c))); });
    EXPECT_EQ(Editor().State().Level.CurrentLevelPath, expected);
    // A failed load would not pass unnoticed: no message may have been shown.
    EXPECT_TRUE(m_messages.empty());

    // Cancelling the dialog changes nothing.
    Editor().Host().SetFileChooser([](const std::string&, const QString&) { return std::optional<std::string>(); });
    Main().mnuOpen_Click();
    EXPECT_EQ(Editor().State().Level.CurrentLevelPath, expected);
}

TEST_F(MdiMainTest, PreviewHelpAndAbout)
{
    Main().mnu3DPreview_Click();
    // Stops the test here if there is no view, because the next line dereferences it.
    ASSERT_NE(Main().View3D(), nullptr) << "the 3D view opens";
    EXPECT_TRUE(Main().View3D()->isVisible());

    Main().mnuHelpContents_Click();
    ASSERT_NE(Main().Help(), nullptr);
    EXPECT_TRUE(m_messages.empty()) << "the help pages are there";

    Main().mnuAbout_Click();
    // Only the beginning and the end are fixed, so the text between them can change freely. The
    // line breaks are carriage return plus line feed.
    EXPECT_TRUE(AboutWindow::AboutText().startsWith("Tervale v1.3.1\r\n\r\n"));
    EXPECT_TRUE(
        AboutWindow::AboutText().endsWith("\r\n\r\nFor more information, look in the helpfile under 'credits'!"));
}

TEST_F(MdiMainTest, CheckForNewVersionRunsTheUpdateCheck)
{
    // Nothing listens on port 1 of this machine: the check reports that it
    // could not reach the site.
    WriteSetting("OPTIONS", "UPDATEFOLDERADDRESS", "https://127.0.0.1:1/");
    Main().mnuCheckNewVersion_Click();
    // Must hold before the first message is read below.
    ASSERT_FALSE(m_messages.empty());
    EXPECT_NE(m_messages[0].text.find("There was an error while trying to connect"), std::string::npos)
        << m_messages[0].text;
    // A failed check leaves no downloaded version file in the program folder.
    EXPECT_FALSE(fs::exists(ProgramFolder() / "version.txt"));
}

TEST(QtFileFilterTest, TheGivenFilterInQtsForm)
{
    // The part before the bar becomes the name and the patterns go into brackets. An upper-case
    // pattern gains a lower-case twin, since file names may be case-sensitive.
    EXPECT_EQ(QtFileFilter("Quarrow 3 Levels|*.DAT"), "Quarrow 3 Levels (*.DAT *.dat)");
    // Semicolons become spaces. *.gif is already lower case and is not repeated, while *.PNG is
    // followed by *.png.
    EXPECT_EQ(QtFileFilter("Pictures|*.gif;*.PNG"), "Pictures (*.gif *.PNG *.png)");
}

} // namespace
} // namespace tervale::app::test
