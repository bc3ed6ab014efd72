/*
 * Sends mouse and key events to the map window and checks how a group of objects is selected,
 * moved, copied, deleted and edited. SetUp writes six known records straight into the level, so
 * the tests can name slots and count undo steps from zero. X and Y turn a slot's position into a
 * picture pixel, Click and Key deliver the input, and Together, Record and Marker read back the
 * selection, the level and the drawn image. The group in SelectedObjects and the single
 * SelectedObject are separate state, and a plain click empties the first and sets the second.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QListWidget>
#include <QMouseEvent>
#include <QTest>
#include <QToolButton>

#include "EditorFixture.h"
#include "UserInput.h"
#include "editors/SelectByKindDialog.h"
#include "mapview/FrmMap.h"
#include "mapview/FrmToolBar.h"
#include "shell/QtHost.h"
#include "terrain/LandscapeFilters.h"

namespace tervale::app::test {
namespace {

using level::ObjectRecord;

// The editor in unit mode over a level of five Red warriors in a row,
// slots 1..5 at positions 20, 40, .. 100 on row 30, and a Blue shaman in slot
// 6 at (200, 200); the history starts from them.
class ObjectSelectionToolTest : public EditorFixture {
protected:
    void SetUp() override
    {
        StartInstalled();
        Main().frmToolBar()->Toolbar(1)->click();
        terrain::DeleteAllObjects(State().Level.Objects);
        for (int slot = 1; slot <= 5; ++slot) {
            // PosX is a byte and braces allow no narrowing from int, hence the cast; the largest
            // value, 20 * 5 = 100, fits.
            Record(slot) = ObjectRecord{.UnitId1 = 3,
                                        .UnitId2 = 1,
                                        .Player = 1,
                                        .PosY = 30,
                                        .PosX = static_cast<std::uint8_t>(20 * slot),
                                        .Direction = 1};
        }
        Record(6) = ObjectRecord{.UnitId1 = 7, .UnitId2 = 1, .Player = 0, .PosY = 200, .PosX = 200, .Direction = 2};
        // The records were written directly, not through an editing command, so the picture has to
        // be redrawn before Marker can find them. Clearing the history afterwards lets the tests
        // expect exact step counts.
        Main().mnuRedraw_Click();
        Main().History().Clear();
        Main().WholeLevelChanged();
    }

    shell::ProgramState& State() { return Editor().State(); }
    ObjectRecord& Record(int slot) { return State().Level.Objects.Record(slot); }
    FrmMap& Map() { return *Main().frmMap(); }
    MapPictureView& Picture() { return *Map().PictureFront(); }
    std::vector<int> Together() { return State().Map.SelectedObjects.Slots(); }
    // Reads the drawn colour at a marker's centre: position (40, 30) lies at pixel (78, 58). White
    // marks a member of the group; a warrior outside it shows Red's colour.
    mapview::Colour Marker(int slot)
    {
        return Editor().Image().Pixel(2 * Record(slot).PosX - 2, 2 * Record(slot).PosY - 2);
    }

    // For a press, held already includes the button; for a release it no longer does; a move has
    // no button of its own, only held ones. sendEvent returns after the event has been handled, so
    // a test can check the result on the next line.
    void Pointer(QEvent::Type type, int px, int py, Qt::MouseButton button, Qt::MouseButtons held,
                 Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        const QPointF at(px, py);
        QMouseEvent event(type, at, Picture().mapToGlobal(at), button, held, modifiers);
        QApplication::sendEvent(&Picture(), &event);
    }
    void Click(int px, int py, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        Pointer(QEvent::MouseButtonPress, px, py, Qt::LeftButton, Qt::LeftButton, modifiers);
        Pointer(QEvent::MouseButtonRelease, px, py, Qt::LeftButton, Qt::NoButton, modifiers);
    }
    // The picture pixel of a slot's marker centre.
    int X(int slot) { return 2 * Record(slot).PosX - 2; }
    // X and Y read the record anew at each call, so a click after a move still hits: slot 2, moved
    // to (42, 46), is clicked at pixel (82, 90).
    int Y(int slot) { return 2 * Record(slot).PosY - 2; }
    void Key(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) { QTest::keyClick(&Map(), key, modifiers); }
};

// The box runs from pixel (72, 52) to (164, 64). It takes in the centres of slots 2 to 4 at x 78,
// 118 and 158 and leaves out slots 1 and 5 at 38 and 198.
TEST_F(ObjectSelectionToolTest, ShiftDragSelectsABoxCtrlClickTogglesAndAPlainClickSelectsOne)
{
    // From left of slot 2 to right of slot 4, with the band shown on the way.
    Pointer(QEvent::MouseButtonPress, X(2) - 6, Y(2) - 6, Qt::LeftButton, Qt::LeftButton, Qt::ShiftModifier);
    Pointer(QEvent::MouseMove, X(4) + 6, Y(4) + 6, Qt::NoButton, Qt::LeftButton, Qt::ShiftModifier);
    EXPECT_TRUE(Picture().findChild<QWidget*>("selectionBox")->isVisible());
    Pointer(QEvent::MouseButtonRelease, X(4) + 6, Y(4) + 6, Qt::LeftButton, Qt::NoButton, Qt::ShiftModifier);
    EXPECT_FALSE(Picture().findChild<QWidget*>("selectionBox")->isVisible());
    EXPECT_EQ(Together(), (std::vector<int>{2, 3, 4}));
    EXPECT_EQ(State().Map.SelectedObject, 0);
    for (int slot = 1; slot <= 5; ++slot) {
        EXPECT_EQ(Marker(slot) == mapview::Rgb(255, 255, 255), slot >= 2 && slot <= 4) << slot;
    }
    EXPECT_EQ(Editor().Host().StatusText(), "3 objects selected");
    EXPECT_EQ(Main().History().StepCount(), 0U) << "selecting changes no object";

    // Slot 6 is not in the group and joins it; slot 3 is in it and leaves.
    Click(X(6), Y(6), Qt::ControlModifier);
    Click(X(3), Y(3), Qt::ControlModifier);
    EXPECT_EQ(Together(), (std::vector<int>{2, 4, 6}));

    // A click without modifiers is today's: it selects the one object hit.
    Click(X(1), Y(1));
    EXPECT_EQ(State().Map.SelectedObject, 1);
    EXPECT_TRUE(Together().empty());
    EXPECT_EQ(Marker(2), mapview::Rgb(255, 0, 0));
}

TEST_F(ObjectSelectionToolTest, KeysSelectMoveDeleteCopyAndPasteAsUndoableSteps)
{
    // A copy of the whole table, compared at the end to show that undoing restores every record.
    const level::ObjectTable start = State().Level.Objects;
    Key(Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(Together(), (std::vector<int>{1, 2, 3, 4, 5, 6}));

    // A plain arrow moves the group by 2 and one with Shift by 16, so slot 1 goes from (20, 30) to
    // (22, 46). Each key press is one undo step, however many objects it moves.
    Key(Qt::Key_Right);
    Key(Qt::Key_Down, Qt::ShiftModifier);
    EXPECT_EQ(Record(1).PosX, 22);
    EXPECT_EQ(Record(1).PosY, 46);
    EXPECT_EQ(Main().History().UndoCount(), 2U);
    EXPECT_EQ(Main().mnuUndo()->text(), "Undo Move objects");

    Key(Qt::Key_Escape);
    EXPECT_TRUE(Together().empty());
    Click(X(2), Y(2), Qt::ControlModifier);
    Click(X(3), Y(3), Qt::ControlModifier);
    Key(Qt::Key_C, Qt::ControlModifier);
    // With no button held this only gives the paste its place. It is the inverse of X and Y: 300 /
    // 2 + 1 = 151 and 400 / 2 + 1 = 201.
    Pointer(QEvent::MouseMove, 300, 400, Qt::NoButton, Qt::NoButton);
    Key(Qt::Key_V, Qt::ControlModifier);
    // The copies' middle goes to the pointer's place (151, 201); the new slots are selected.
    EXPECT_EQ(Together(), (std::vector<int>{7, 8}));
    // After the two moves the originals stand at x 42 and 62 with their middle at 52. Shifting
    // them by 99 puts that middle at 151 and the copies at 141 and 161.
    EXPECT_EQ(Record(7).PosX, 141);
    EXPECT_EQ(Record(8).PosX, 161);
    EXPECT_EQ(Record(7).PosY, 201);

    // Delete acts on the copies alone, because pasting made them the group.
    Key(Qt::Key_Delete);
    EXPECT_TRUE(Record(7).IsFree());
    EXPECT_TRUE(Record(8).IsFree());
    EXPECT_EQ(Editor().Host().StatusText(), "Deleted 2 objects");
    EXPECT_TRUE(Main().isWindowModified());

    // Four steps are on the history: two moves, the paste and the delete. Selecting and copying
    // add none, so the fourth undo reaches the start.
    for (int undo = 0; undo < 4; ++undo) {
        Main().mnuUndo_Click();
    }
    EXPECT_TRUE(State().Level.Objects == start);
    EXPECT_FALSE(Main().mnuUndo()->isEnabled());
}

TEST_F(ObjectSelectionToolTest, LettersStillReachThePromptWithObjectsSelected)
{
    Key(Qt::Key_A, Qt::ControlModifier);
    int asked = 0;
    // Returning no text stands for a prompt that was cancelled; the counter shows that the whole
    // word opens it once, not once a letter.
    Editor().Host().SetTextAsker([&](const std::string&, const std::string&) {
        ++asked;
        return std::optional<std::string>();
    });
    // The word contains v and a, which paste and select all when Ctrl is held; without it the
    // group must stay at six.
    QTest::keyClicks(&Map(), "vexmora");
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(Together().size(), 6U) << "plain letters neither select nor clear";
}

TEST_F(ObjectSelectionToolTest, TheObjectEditorShowsTheCountAndItsListsChangeThemAll)
{
    Main().ShowChild(Main().Tools().frmUnit);
    QWidget& frmUnit = *Main().Tools().frmUnit;
    Click(X(1), Y(1), Qt::ControlModifier);
    Click(X(6), Y(6), Qt::ControlModifier);
    const auto* label = frmUnit.findChild<QLabel*>("lblSelected");
    ASSERT_TRUE(label->isVisible());
    EXPECT_EQ(label->text(), "2 objects selected");
    auto& owner = *frmUnit.findChild<QComboBox*>("cmbColor");
    auto& direction = *frmUnit.findChild<QComboBox*>("lstDirection");
    EXPECT_EQ(owner.currentIndex(), -1) << "Red and Blue: no one owner";
    EXPECT_TRUE(owner.isEnabled());
    EXPECT_FALSE(frmUnit.findChild<QLineEdit*>("txtUnitID")->isEnabled());

    // In this list the index is the Player value itself, so entry 2 gives both objects Player 2.
    tervale::test::Choose(owner, 2);
    EXPECT_EQ(Record(1).Player, 2);
    EXPECT_EQ(Record(6).Player, 2);
    EXPECT_EQ(Record(6).UnitId1, 7) << "the shaman stays a shaman";
    tervale::test::Choose(direction, 4);
    EXPECT_EQ(Record(1).Direction, 4);
    EXPECT_EQ(Record(6).Direction, 4);
    EXPECT_EQ(Record(2).Direction, 1);
    // One step for each list changed, not one for each object.
    EXPECT_EQ(Main().History().UndoCount(), 2U);
    EXPECT_EQ(owner.currentIndex(), 2);

    Key(Qt::Key_Escape);
    EXPECT_FALSE(label->isVisible());
}

// The quick-pick filter hides the names that do not match; the items keep
// their places, so choosing one does what it always did.
TEST_F(ObjectSelectionToolTest, TheQuickPickFilterNarrowsTheListAndEnterChoosesTheFirstLeft)
{
    Main().ShowChild(Main().Tools().frmUnit);
    QWidget& frmUnit = *Main().Tools().frmUnit;
    Click(X(1), Y(1));
    auto& quickPick = *frmUnit.findChild<QComboBox*>("cmbFast");
    auto& filter = *frmUnit.findChild<QLineEdit*>("txtFastFilter");
    const int count = quickPick.count();
    // The match ignores case and may go on past the typed text, so both the warrior and its hut
    // remain.
    tervale::test::Type(filter, "green war");
    const auto* list = qobject_cast<QListView*>(quickPick.view());
    std::vector<QString> shown;
    for (int row = 0; row < quickPick.count(); ++row) {
        if (!list->isRowHidden(row)) {
            shown.push_back(quickPick.itemText(row));
        }
    }
    EXPECT_EQ(shown, (std::vector<QString>{"Green Warrior", "Green Warrior Hut"}));
    EXPECT_EQ(quickPick.count(), count);
    // Return takes the first row still visible and applies it to the selected object, which turns
    // Red's warrior into Green's, Player 3.
    QTest::keyClick(&filter, Qt::Key_Return);
    EXPECT_EQ(Record(1).Player, 3);
    EXPECT_EQ(quickPick.currentText(), "Green Warrior");
    filter.clear();
    EXPECT_FALSE(list->isRowHidden(0));
}

TEST_F(ObjectSelectionToolTest, SelectByKindSearchesTheCatalogueNamesAndSelectsTheKindAndOwner)
{
    SelectByKindDialog dialog(State().Catalogue);
    tervale::test::Type(*dialog.SearchBox(), "shaman");
    EXPECT_EQ(dialog.Kinds()->currentItem()->text(), "Blue Shaman");
    // The dialog is never shown; its lists are set directly. The exact match matters, since other
    // names such as "Green Warrior" contain the same word.
    dialog.Kinds()->setCurrentItem(dialog.Kinds()->findItems("Warrior", Qt::MatchExactly).front());
    // Here the index is one above the Player value: entry 2 gives Owner 1, unlike the owner list
    // of the object editor.
    tervale::test::Choose(*dialog.Owners(), 2); // Red
    const editors::ObjectFilter filter = dialog.Filter();
    EXPECT_EQ(filter.Kind, "Warrior");
    EXPECT_EQ(filter.Owner, 1);
    Main().Selection().Select(filter, dialog.Mode());
    EXPECT_EQ(Together(), (std::vector<int>{1, 2, 3, 4, 5}));
}

} // namespace
} // namespace tervale::app::test
