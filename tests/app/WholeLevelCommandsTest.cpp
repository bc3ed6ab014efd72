/*
 * Runs commands that change a whole level, such as clearing, random maps, undo and redo, and
 * checks that the windows keep up with the level held in memory. The fixture starts the editor
 * with object 1 selected, and the tests then work through menu handlers, actions, or simulated
 * keys and mouse events. ShowsTheLevel is the shared yardstick for the map: it paints a copy of
 * the level from scratch and compares that with the editor's picture. The object editor, status
 * text and modified mark are not part of that comparison and are checked separately.
 */
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAction>
#include <QComboBox>
#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QStatusBar>
#include <QTableWidget>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <functional>

#include "EditorFixture.h"
#include "editors/FrmUnit.h"
#include "mapview/FrmMap.h"
#include "mapview/FrmToolBar.h"
#include "mapview/MapRenderer.h"
#include "shell/QtHost.h"
#include "terrain/BalanceWindow.h"
#include "terrain/FrmRandom.h"
#include "terrain/RandomLevel.h"

namespace tervale::app::test {
namespace {

// Only red and green are looked at, so every shade without them counts, black included. A colour
// with red 0 and green 1 does not.
bool IsWater(mapview::Colour colour)
{
    return mapview::Red(colour) == 0 && mapview::Green(colour) == 0;
}

// The editor on the game's levl2001 with object 1 selected in the object editor.
class WholeLevelCommandsTest : public EditorFixture {
protected:
    void SetUp() override
    {
        // The editor has to be running before Select, which reaches into its state and its object
        // editor.
        StartInstalled();
        Select(1);
    }
    shell::ProgramState& State() { return Editor().State(); }
    // The tool window is held under a more general type. The cast is unchecked, so it relies on
    // this slot holding a FrmUnit.
    FrmUnit& ObjectEditor() { return *static_cast<FrmUnit*>(Main().Tools().frmUnit); }
    // Writes the slot straight into the state, which by itself does not refresh the window, so
    // UpdateInfo has to follow.
    void Select(int slot)
    {
        State().Map.SelectedObject = slot;
        ObjectEditor().UpdateInfo();
    }
    QAbstractButton& StopButton() { return *Main().statusBar()->findChild<QAbstractButton*>("cmdStop"); }

    // Whether the map shows what a full repaint of the level would: every
    // pixel the same, but for water, whose shades are random.
    ::testing::AssertionResult ShowsTheLevel()
    {
        // The expected picture is painted from a separate state, so the editor's own image and
        // random numbers are left alone. Level, mode and selected object are copied over to make
        // both paintings start from the same input.
        shell::ProgramState fresh;
        fresh.Level = State().Level;
        fresh.Map.Mode = State().Map.Mode;
        fresh.Map.SelectedObject = State().Map.SelectedObject;
        mapview::MapImage image;
        shell::SilentHost host;
        mapview::RedrawMap(fresh.Level, fresh.Map, fresh.Random, image, host);
        for (int y = 0; y < mapview::MapImage::Height; ++y) {
            for (int x = 0; x < mapview::MapImage::Width; ++x) {
                const mapview::Colour shown = Editor().Image().Pixel(x, y);
                const mapview::Colour expected = image.Pixel(x, y);
                // Two different shades of water pass, but water on one side and land on the other
                // does not. Such a pixel was left over from before the command, and the first one
                // found ends the search.
                if (shown != expected && !(IsWater(shown) && IsWater(expected))) {
                    return ::testing::AssertionFailure() << "pixel " << x << "," << y << " is stale";
                }
            }
        }
        return ::testing::AssertionSuccess();
    }
};

TEST_F(WholeLevelCommandsTest, EveryCommandLeavesTheMapAndTheObjectEditorShowingTheLevelAsItIs)
{
    const struct {
        const char* command;
        std::function<void(MdiMain&)> run;
        // Whether object 1 is still there and selected after the command, which decides what the
        // object editor must show.
        bool selectionKept;
    } cases[] = {
        {"Clear map", [](MdiMain& main) { main.mnuClear_Click(); }, true},
        {"Random nature-spread", [](MdiMain& main) { main.mnuSpread_Click(); }, true},
        {"Delete all objects", [](MdiMain& main) { main.mnuDeleteAllObjects_Click(); }, false},
        {"the object editor's delete",
         [](MdiMain& main) {
             auto* unit = static_cast<FrmUnit*>(main.Tools().frmUnit);
             unit->cmdDelete_Click();
         },
         false},
    };
    for (const auto& c : cases) {
        SetUp();
        // A full repaint first makes the picture correct, so a stale pixel found later was left by
        // the command under test.
        Main().mnuRedraw_Click();
        // If slot 1 were free, the two deleting commands would have nothing to delete and their
        // checks would prove little.
        ASSERT_FALSE(State().Level.Objects.Record(1).IsFree());
        // The editor shows values that are not the object's, as after typing.
        ObjectEditor().findChild<QLineEdit*>("txtUnitID")->setText("99");
        c.run(Main());
        EXPECT_TRUE(ShowsTheLevel()) << c.command;
        EXPECT_TRUE(Main().isWindowModified()) << c.command;
        EXPECT_FALSE(Editor().Host().StatusText().empty()) << c.command;
        auto* unitId = ObjectEditor().findChild<QLineEdit*>("txtUnitID");
        // With the selection kept, the box must have dropped the typed 99 and show the record's
        // own number again. Otherwise slot 0 stands for no selection, and the box must be empty
        // and disabled.
        if (c.selectionKept) {
            EXPECT_EQ(unitId->text().toStdString(),
                      std::to_string(State().Level.Objects.Record(State().Map.SelectedObject).UnitId1))
                << c.command;
        } else {
            EXPECT_EQ(State().Map.SelectedObject, 0) << c.command;
            EXPECT_TRUE(unitId->text().isEmpty()) << c.command;
            EXPECT_FALSE(unitId->isEnabled()) << c.command;
        }
    }
}

TEST_F(WholeLevelCommandsTest, StopEndsARandomMapAndPutsTheLevelBackAsItWas)
{
    // A full copy taken before the run; the map and the objects are each compared with it once the
    // run has been stopped.
    const level::Level before = State().Level;
    Main().mnuCreateRandom_Click();
    auto* window = Main().findChild<FrmRandom*>("frmRandom");
    ASSERT_NE(window, nullptr);
    EXPECT_FALSE(StopButton().isVisible());

    // The user clicks Stop once the islands are under way.
    bool seen = false;
    // cmdCreate_Click does not return until the run is over, so the click on Stop has to come from
    // inside it. A timer of 0 ms fires whenever the run lets waiting events through.
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        // The flag keeps the timer from clicking twice, as the status text may still read "Phase
        // 2" at the next tick.
        if (!seen && Editor().Host().StatusText().starts_with("Phase 2")) {
            seen = true;
            EXPECT_TRUE(StopButton().isVisible());
            QTest::mouseClick(&StopButton(), Qt::LeftButton);
        }
    });
    poll.start(0);
    window->cmdCreate_Click();
    poll.stop();
    // Without this, a run that never reached the second phase would end unstopped and the checks
    // below would fail for a misleading reason.
    ASSERT_TRUE(seen);
    EXPECT_FALSE(StopButton().isVisible());
    EXPECT_EQ(Editor().Host().StatusText(), "Stopped: the level is as it was before the random map was started");
    // The level must equal the saved one as well as the copy, since the modified mark below
    // depends on there being no difference.
    EXPECT_FALSE(State().Saved.Differs(State().Level));
    EXPECT_TRUE(State().Level.Map == before.Map);
    EXPECT_TRUE(State().Level.Objects == before.Objects);
    EXPECT_FALSE(Main().isWindowModified());
    EXPECT_TRUE(ShowsTheLevel());
}

TEST_F(WholeLevelCommandsTest, AVeryLargeRandomMapAsksFirstAndNoRunsNothing)
{
    Main().mnuCreateRandom_Click();
    auto* window = Main().findChild<FrmRandom*>("frmRandom");
    ASSERT_NE(window, nullptr);
    // A forest count this high is what brings up the question. The other inputs stay as the window
    // offers them.
    window->findChild<QLineEdit*>("txtForests")->setText("5000");
    m_answers = {shell::MessageAnswer::No};
    window->cmdCreate_Click();
    ASSERT_EQ(m_messages.size(), 1U);
    EXPECT_EQ(m_messages[0].text, terrain::LongRunQuestion);
    EXPECT_EQ(m_messages[0].buttons, shell::MessageButtons::YesNo);
    EXPECT_FALSE(Main().isWindowModified());
}

TEST_F(WholeLevelCommandsTest, ARandomMapEndsWithTheObjectEditorAndStatusBarUpToDate)
{
    Main().mnuCreateRandom_Click();
    auto* window = Main().findChild<FrmRandom*>("frmRandom");
    ASSERT_NE(window, nullptr);
    window->cmdCreate_Click();
    // The label starts with "Seed used: ", which is 11 characters, so mid(11) turns "Seed used:
    // 424242" into "424242". No seed was typed in this test, so the label is where the one used
    // can be read.
    const QString seed = window->findChild<QLabel*>("lblSeedUsed")->text().mid(11);
    // The summary is built again from the same inputs and seed, so the status bar has to match it
    // word for word.
    EXPECT_EQ(Editor().Host().StatusText(), terrain::RunSummary(window->Inputs(), seed.toULongLong()));
    EXPECT_EQ(State().Map.SelectedObject, 0); // the old objects went with the old map
    EXPECT_TRUE(ObjectEditor().findChild<QLineEdit*>("txtUnitID")->text().isEmpty());
    EXPECT_TRUE(State().Saved.Differs(State().Level));
    EXPECT_TRUE(Main().isWindowModified());
}

TEST_F(WholeLevelCommandsTest, TheToolPalettesModeButtonsFollowTheModeMenu)
{
    QToolButton* landscape = Main().frmToolBar()->Toolbar(0);
    QToolButton* units = Main().frmToolBar()->Toolbar(1);
    EXPECT_TRUE(landscape->isCheckable());
    Main().mnuEditMap()->trigger();
    EXPECT_TRUE(landscape->isChecked());
    EXPECT_FALSE(units->isChecked());
    Main().mnuEditUnit()->trigger();
    EXPECT_FALSE(landscape->isChecked());
    EXPECT_TRUE(units->isChecked());
    // So far the menu has moved the buttons; this goes the other way, from the button to the menu.
    QTest::mouseClick(landscape, Qt::LeftButton);
    EXPECT_TRUE(Main().mnuEditMap()->isChecked());
    EXPECT_TRUE(landscape->isChecked());
    // A checkable button goes up again on a second click by default, which would leave neither
    // mode button down.
    QTest::mouseClick(landscape, Qt::LeftButton); // a second click keeps the mode
    EXPECT_TRUE(landscape->isChecked());
}

TEST_F(WholeLevelCommandsTest, UndoAndRedoFollowTheHistoryAndShowTheLevel)
{
    // Both actions are fetched once and read throughout, so their texts and enabled states have to
    // change on these same objects.
    QAction* undo = Main().mnuUndo();
    QAction* redo = Main().mnuRedo();
    EXPECT_EQ(undo->text(), "Undo");
    EXPECT_FALSE(undo->isEnabled());
    EXPECT_FALSE(redo->isEnabled());
    const level::Level before = State().Level;

    Main().mnuClear_Click();
    EXPECT_EQ(undo->text(), "Undo Clear map");
    EXPECT_TRUE(undo->isEnabled());
    EXPECT_TRUE(Main().isWindowModified());

    // Ctrl+Z, as the user presses it in the main window.
    QTest::keyClick(&Main(), Qt::Key_Z, Qt::ControlModifier);
    EXPECT_TRUE(State().Level.Map == before.Map);
    EXPECT_TRUE(ShowsTheLevel());
    EXPECT_FALSE(Main().isWindowModified()) << "back at the saved level";
    EXPECT_EQ(redo->text(), "Redo Clear map");
    EXPECT_FALSE(undo->isEnabled());

    QTest::keyClick(&Main(), Qt::Key_Y, Qt::ControlModifier);
    // Heights(64, 64) is a sample of the cleared map, which is flat at 0.
    EXPECT_EQ(State().Level.Map.Heights(64, 64), 0);
    EXPECT_TRUE(ShowsTheLevel());
    EXPECT_TRUE(Main().isWindowModified());

    // Delete all objects, then undo: the objects and the selection come back.
    Main().mnuDeleteAllObjects_Click();
    Main().mnuUndo_Click();
    // Compared with the objects from before Clear map, which shows that clearing the map left them
    // alone and that the undo brought all of them back.
    EXPECT_TRUE(State().Level.Objects == before.Objects);
    EXPECT_EQ(State().Map.SelectedObject, 1);
    EXPECT_TRUE(ShowsTheLevel());
    // Only the delete was undone, so the redone Clear map is again the next step to take back.
    EXPECT_EQ(undo->text(), "Undo Clear map");
}

// The press opens the step and the release closes it. The eight moves between them, from x = 104
// to x = 160 in steps of 8, must not add steps of their own.
TEST_F(WholeLevelCommandsTest, ABrushDragIsOneStep)
{
    Main().mnuEditMap()->trigger();
    QWidget* picture = Main().frmMap()->PictureFront();
    const level::HeightMap before = State().Level.Map;
    QTest::mousePress(picture, Qt::LeftButton, {}, QPoint(100, 100));
    for (int x = 104; x <= 160; x += 8) {
        // Built by hand because QTest::mouseMove takes no button. In a drag Qt reports no button
        // as the cause of the move and the left one as held down.
        QMouseEvent move(QEvent::MouseMove, QPointF(x, 100), picture->mapToGlobal(QPointF(x, 100)), Qt::NoButton,
                         Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(picture, &move);
    }
    QTest::mouseRelease(picture, Qt::LeftButton, {}, QPoint(160, 100));
    EXPECT_FALSE(State().Level.Map == before);
    EXPECT_EQ(Main().mnuUndo()->text(), "Undo Raise terrain");
    Main().mnuUndo_Click();
    EXPECT_TRUE(State().Level.Map == before) << "one undo takes the whole drag back";
    // With the whole drag in one step, a single undo empties the history. A step for each move
    // would leave the action enabled.
    EXPECT_FALSE(Main().mnuUndo()->isEnabled());
    EXPECT_TRUE(ShowsTheLevel());
}

// A random map made symmetric in the editor, and its balance report from the
// Actions menu: four players, every spread exactly 1.
TEST_F(WholeLevelCommandsTest, BalanceShowsTheReportOfTheLevelAsItIs)
{
    auto* actions = Main().findChild<QMenu*>("mnuActions");
    ASSERT_NE(actions, nullptr);
    QAction* balance = Main().findChild<QAction*>("mnuBalance");
    ASSERT_NE(balance, nullptr);
    EXPECT_TRUE(actions->actions().contains(balance));
    EXPECT_EQ(balance->text(), "Balance...");

    Main().mnuCreateRandom_Click();
    auto* window = Main().findChild<FrmRandom*>("frmRandom");
    ASSERT_NE(window, nullptr);
    // A fixed seed makes the same map on each run, and the label below confirms that it was used.
    window->findChild<QLineEdit*>("txtSeed")->setText("424242");
    // Entry 4 of the list is the symmetry that the report calls "quad" further down.
    window->findChild<QComboBox*>("cboSymmetry")->setCurrentIndex(4);
    window->cmdCreate_Click();
    EXPECT_EQ(window->findChild<QLabel*>("lblSeedUsed")->text(), "Seed used: 424242");

    balance->trigger();
    auto* report = Main().findChild<BalanceWindow*>();
    ASSERT_NE(report, nullptr);
    EXPECT_TRUE(report->isVisible());
    QTableWidget* table = report->Table();
    ASSERT_EQ(table->rowCount(), 5);
    const QStringList players{"Blue", "Red", "Yellow", "Green", "Spread"};
    for (int row = 0; row < 5; ++row) {
        EXPECT_EQ(table->verticalHeaderItem(row)->text(), players[row]);
    }
    EXPECT_EQ(table->horizontalHeaderItem(1)->text(), "Land 20");
    // Starts at column 1, so the first column is left out. Row 4 holds the spread, and Blue in row
    // 0 must show the same figures as Yellow in row 2.
    for (int column = 1; column < table->columnCount(); ++column) {
        EXPECT_EQ(table->item(4, column)->text(), "1.00") << column;
        EXPECT_EQ(table->item(0, column)->text(), table->item(2, column)->text()) << column;
    }
    EXPECT_EQ(report->SymmetryLabel()->text(), "The level is symmetric: quad.");

    // Measured again on each command: with the objects gone there is nothing to compare.
    Main().mnuDeleteAllObjects_Click();
    balance->trigger();
    // The second command fills the window that is already there, so report and table still point
    // to what is on show, and the table's five rows have come down to one.
    EXPECT_EQ(Main().findChildren<BalanceWindow*>().size(), 1);
    EXPECT_EQ(table->rowCount(), 1);
    EXPECT_EQ(report->SymmetryLabel()->text(), "No player has a shaman: there is nothing to compare.");
}

} // namespace
} // namespace tervale::app::test
