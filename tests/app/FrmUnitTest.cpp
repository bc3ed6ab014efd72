/*
 * Tests the object editor window, which shows the selected object's record and writes edits back
 * to it. A selection is a slot number in the map state; UpdateInfo then fills the fields from that
 * slot's record, or empties and disables them when the slot is 0. Typed kinds and a chosen owner
 * wait for the save button, while a quick pick or a facing is stored at once. Tests fill a slot,
 * select it, work the controls as a user would, and compare the record, the fields and what the
 * host recorded.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

#include <QAbstractButton>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QToolButton>

#include "LevelSession.h"
#include "UserInput.h"
#include "editors/FrmUnit.h"

namespace tervale::app {
namespace {

using test::Type;

// A user's choice of the item with this text.
void Choose(QComboBox& list, const QString& text)
{
    const int index = list.findText(text);
    // A text that is not in the list gives -1. The assertion then leaves this helper alone, not
    // the test that called it.
    ASSERT_GE(index, 0) << text.toStdString();
    test::Choose(list, index);
}

class FrmUnitTest : public ::testing::Test {
protected:
    // As at start-up, the window exists before the catalogue is read; it
    // fills its quick-pick list when first shown or used.
    FrmUnitTest()
    {
        // Members are constructed before this body runs, which is what puts the window ahead of
        // the catalogue.
        state.Catalogue.BuildDefaultCatalogue();
        state.Catalogue.SortCatalogue();
    }

    // Finds a control by type and object name. A base type fits as well: the layout test asks for
    // QWidget to treat text boxes and lists alike.
    template <typename T>
    T& Control(const char* name)
    {
        T* control = window->findChild<T*>(name);
        EXPECT_NE(control, nullptr) << name;
        return *control;
    }
    QLineEdit& UnitId() { return Control<QLineEdit>("txtUnitID"); }
    QLineEdit& UnitId2() { return Control<QLineEdit>("txtUnitID2"); }
    QComboBox& Owner() { return Control<QComboBox>("cmbColor"); }
    QComboBox& Direction() { return Control<QComboBox>("lstDirection"); }
    QComboBox& QuickPick() { return Control<QComboBox>("cmbFast"); }
    void Click(const char* button) { QTest::mouseClick(&Control<QToolButton>(button), Qt::LeftButton); }

    level::ObjectRecord& Record(int slot) { return state.Level.Objects.Record(slot); }
    level::ObjectRecord& Place(int slot, std::uint8_t id1, std::uint8_t id2, std::uint8_t player)
    {
        // The whole record is replaced, so a facing or Field7 from an earlier use of the slot is
        // gone. The reference returned lets a caller set further fields in the same line.
        Record(slot) = level::ObjectRecord{.UnitId1 = id1, .UnitId2 = id2, .Player = player, .PosY = 40, .PosX = 50};
        return Record(slot);
    }
    // What the map window does when it selects an object.
    void Select(int slot)
    {
        // The slot must be set before the update, which reads it to decide what to show.
        state.Map.SelectedObject = slot;
        link.UpdateInfo();
    }

    // The references and the window below depend on the session, so it is declared first and
    // destroyed last.
    test::LevelSession session;
    shell::ProgramState& state = session.state;
    test::RecordingHost& host = session.host;
    std::unique_ptr<FrmUnit> window = std::make_unique<FrmUnit>(state, host, TERVALE_RESOURCES);
    // The map side knows the window through this interface, and the tests call it the same way.
    mapview::ObjectEditorLink& link = *window;
};

TEST_F(FrmUnitTest, ControlsListsAndPicturesAreInPlace)
{
    EXPECT_EQ(window->windowTitle(), "Selected Unit:");
    // Captions left of their fields, row under row; the quick pick under the
    // fields, and the buttons side by side under it.
    window->show();
    const char* const rows[][2] = {{"lblUnitID", "txtUnitID"},
                                   {"lblUnitID2", "txtUnitID2"},
                                   {"lblPlayer", "cmbColor"},
                                   {"lblDirection", "lstDirection"}};
    // Starting at -1 lets the first field sit at the very top; from then on each field must begin
    // below the bottom of the one before.
    int above = -1;
    for (const auto& [label, field] : rows) {
        const QRect caption = Control<QLabel>(label).geometry();
        const QRect box = Control<QWidget>(field).geometry();
        EXPECT_LT(caption.right(), box.left()) << label;
        EXPECT_GT(box.top(), above) << field;
        above = box.bottom();
    }
    EXPECT_GT(QuickPick().geometry().top(), above);
    // The same scheme from left to right: each button starts beyond the right edge of the last.
    int left = -1;
    for (const char* button : {"cmdCreate", "Command1", "cmdDelete"}) {
        const QRect face = Control<QToolButton>(button).geometry();
        EXPECT_GT(face.top(), QuickPick().geometry().bottom()) << button;
        EXPECT_GT(face.left(), left) << button;
        left = face.right();
    }
    EXPECT_EQ(Control<QToolButton>("cmdCreate").toolTip(), "Create new unit");
    EXPECT_EQ(Control<QToolButton>("cmdDelete").toolTip(), "Delete selected object");
    for (const char* button : {"cmdCreate", "Command1", "cmdDelete"}) {
        EXPECT_FALSE(Control<QToolButton>(button).icon().isNull()) << button;
    }

    const QStringList owners{"Blue", "Red", "Yellow", "Green", "Nature"};
    const QStringList directions{"None", "South", "West", "East", "North"};
    // The positions matter, not just the names: East at index 3 is stored as facing 3 and Green at
    // index 3 as player 3. Nature is the exception, at index 4 but stored as 255.
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(Owner().itemText(i), owners[i]);
        EXPECT_EQ(Direction().itemText(i), directions[i]);
    }
    window->show();
    // Entries count from 0, so the upper bound is one less than their number.
    ASSERT_EQ(QuickPick().count(), state.Catalogue.CatalogueUpperBound() + 1);
    EXPECT_EQ(QuickPick().itemText(0).toStdString(), state.Catalogue.Entry(0).Name);

    // Nothing is selected yet: only create can be used.
    EXPECT_FALSE(UnitId().isEnabled());
    EXPECT_FALSE(QuickPick().isEnabled());
    EXPECT_FALSE(Control<QToolButton>("cmdDelete").isEnabled());
    EXPECT_TRUE(Control<QToolButton>("cmdCreate").isEnabled());
}

TEST_F(FrmUnitTest, CreateInAnEmptyTableShowsANatureTreeInSlotOne)
{
    // The new object is kind 1, 5 owned by nature, which the catalogue calls Tree1.
    Click("cmdCreate");
    EXPECT_EQ(state.Map.SelectedObject, 1);
    EXPECT_EQ(UnitId().text(), "1");
    EXPECT_EQ(UnitId2().text(), "5");
    EXPECT_EQ(Owner().currentText(), "Nature");
    EXPECT_EQ(Direction().currentText(), "South");
    EXPECT_EQ(QuickPick().currentText(), "Tree1");
    EXPECT_TRUE(UnitId().isEnabled());
    EXPECT_TRUE(Control<QToolButton>("cmdDelete").isEnabled());
    EXPECT_EQ(Record(1).Player, 255);
}

TEST_F(FrmUnitTest, CreateWithEverySlotInUseChangesNothing)
{
    // Slots run from 1 to SlotCount; 0 is kept for "nothing selected".
    for (int slot = 1; slot <= level::ObjectTable::SlotCount; ++slot) {
        Place(slot, 3, 1, 0);
    }
    const level::ObjectTable before = state.Level.Objects;
    Click("cmdCreate");
    EXPECT_EQ(state.Map.SelectedObject, 0);
    EXPECT_TRUE(std::equal(before.begin(), before.end(), state.Level.Objects.begin()));
    EXPECT_FALSE(UnitId().isEnabled());
}

TEST_F(FrmUnitTest, DeleteKeepsField7AndDirectionAndFreesTheSlot)
{
    Place(1, 3, 1, 0);
    Place(2, 3, 1, 0);
    Record(1).Field7 = 7;
    Record(1).Direction = 3;
    Select(1);
    Click("cmdDelete");

    // The fields not named here must be back at their defaults, which is what marks the slot as
    // free.
    const level::ObjectRecord expected{.Field7 = 7, .Direction = 3};
    EXPECT_EQ(Record(1), expected);
    EXPECT_EQ(state.Map.SelectedObject, 0);
    EXPECT_FALSE(UnitId().isEnabled());
    // Slot 2 is still in use, so getting 1 shows that the lowest free slot is reused, not the one
    // after the last object.
    Click("cmdCreate");
    EXPECT_EQ(state.Map.SelectedObject, 1);
}

TEST_F(FrmUnitTest, AQuickPickIsStoredAtOnceAndKeepsTheFacing)
{
    Place(1, 1, 5, 255).Direction = 4;
    Select(1);
    const int redraws = host.redrawCount;
    // No click on the save button follows: the choice itself must write the kind and the owner,
    // redraw the map and refresh the fields.
    Choose(QuickPick(), "Red Temple");

    EXPECT_EQ(Record(1).UnitId1, 5);
    EXPECT_EQ(Record(1).UnitId2, 2);
    EXPECT_EQ(Record(1).Player, 1);
    EXPECT_EQ(Record(1).Direction, 4);
    EXPECT_GT(host.redrawCount, redraws);
    EXPECT_EQ(UnitId().text(), "5");
    EXPECT_EQ(UnitId2().text(), "2");
    EXPECT_EQ(Owner().currentText(), "Red");
}

TEST_F(FrmUnitTest, SaveStoresTheFieldsAndAFacingIsSavedWhenChosen)
{
    struct Case {
        const char* owner;
        std::uint8_t player;
    };
    for (const Case& c : {Case{"Nature", 255}, Case{"Green", 3}, Case{"Blue", 0}}) {
        // The owner starts as 1, red, in each round, so each of the three choices is a real
        // change.
        Place(1, 1, 5, 1);
        Select(1);
        Type(UnitId(), "7");
        // Choosing an owner must not refill the fields, or the 7 typed before it would be lost by
        // the time of the save.
        Choose(Owner(), c.owner);
        Click("Command1");
        EXPECT_EQ(Record(1).Player, c.player) << c.owner;
        EXPECT_EQ(Record(1).UnitId1, 7) << c.owner;
    }
    // A facing chosen in the list is saved with the other edits, without Save.
    Type(UnitId(), "9");
    Choose(Direction(), "East");
    EXPECT_EQ(Record(1).Direction, 3);
    EXPECT_EQ(Record(1).UnitId1, 9);
}

TEST_F(FrmUnitTest, TheKindListNamesTheKindForTheOwnerChosenBeforeItIsSaved)
{
    Place(1, 3, 1, 0); // a blue warrior
    Select(1);
    EXPECT_EQ(QuickPick().currentText(), "Blue Warrior");
    // The list looks up the kind shown together with the owner shown, not the owner in the record.
    Choose(Owner(), "Red");
    EXPECT_EQ(QuickPick().currentText(), "Red Warrior");
    EXPECT_EQ(Record(1).Player, 0) << "choosing an owner is no save";
    Choose(Owner(), "Nature"); // no nature warrior in the catalogue
    EXPECT_EQ(QuickPick().currentIndex(), -1);
    // A kind without a catalogue entry can still be saved; the empty quick pick does not block it.
    Click("Command1");
    EXPECT_EQ(Record(1).Player, 255);
}

TEST_F(FrmUnitTest, WithNothingSelectedTheFieldsAreEmptyAndSaveSaysSo)
{
    Place(1, 3, 1, 0);
    Select(1);
    Click("cmdDelete");
    for (QLineEdit* box : {&UnitId(), &UnitId2()}) {
        EXPECT_TRUE(box->text().isEmpty());
        EXPECT_FALSE(box->isEnabled());
    }
    for (QComboBox* list : {&Owner(), &Direction(), &QuickPick()}) {
        EXPECT_EQ(list->currentIndex(), -1);
        EXPECT_FALSE(list->isEnabled());
    }

    const level::ObjectTable before = state.Level.Objects;
    // Calling the handler directly gets past the disabled button, so the handler has to check for
    // a selection itself.
    window->Command1_Click(); // as a key press would, with the button disabled
    EXPECT_EQ(host.statusTexts.back(), "No object is selected: click an object on the map, or create one, first");
    EXPECT_TRUE(state.Level.Objects == before);
}

TEST_F(FrmUnitTest, ShowingTheObjectAgainDropsWhatWasTypedAndNotSaved)
{
    Place(1, 3, 1, 0);
    Select(1);
    Type(UnitId(), "12");
    EXPECT_EQ(UnitId().text(), "12");
    // An update reads the record again, whatever is in the fields.
    link.UpdateInfo(); // the pointer passes over an object on the map
    EXPECT_EQ(UnitId().text(), "3");
    EXPECT_EQ(Record(1).UnitId1, 3);
}

TEST_F(FrmUnitTest, AKindThatIsNotAByteIsRefusedWithItsReason)
{
    // One case each for a number above 255, a text that is no number, and an empty field.
    for (const QString text : {"300", "abc", ""}) {
        Place(1, 3, 1, 0);
        Select(1);
        const level::ObjectRecord before = Record(1);
        // Messages pile up over the rounds, so each round counts from its own start and expects
        // exactly one more.
        const std::size_t messages = host.messages.size();
        Type(UnitId(), text);
        EXPECT_FALSE(UnitId().toolTip().isEmpty()) << text.toStdString(); // shown while typing
        Click("Command1");
        EXPECT_EQ(Record(1), before) << text.toStdString();
        EXPECT_EQ(host.messages.size(), messages + 1) << text.toStdString();
        EXPECT_EQ(UnitId().text(), text); // left for the user to mend
        EXPECT_FALSE(UnitId().toolTip().isEmpty());
    }
    // Spaces around the number are allowed, and a valid entry clears the reason shown before. Slot
    // 1 is still selected from the last round.
    Type(UnitId(), " 12 ");
    EXPECT_TRUE(UnitId().toolTip().isEmpty());
    Click("Command1");
    EXPECT_EQ(Record(1).UnitId1, 12);
}

TEST_F(FrmUnitTest, AnOwnerOrFacingOutsideTheListsIsShownAsNoneAndKept)
{
    // Owner 7 is neither 0 to 3 nor 255, and facing 9 is beyond the last index, 4.
    Place(1, 3, 1, 7).Direction = 9;
    Select(1);
    EXPECT_EQ(Owner().currentIndex(), -1);
    EXPECT_EQ(Direction().currentIndex(), -1);
    // An index of -1 must be taken as "leave as it is". Written as a byte it would become 255 and
    // turn the owner into Nature.
    Click("Command1");
    EXPECT_EQ(Record(1).Player, 7);
    EXPECT_EQ(Record(1).Direction, 9);
}

TEST_F(FrmUnitTest, ClosingHidesTheWindow)
{
    window->show();
    // A false result means the window refused the close event; it hides instead, so the same
    // window can be shown again.
    EXPECT_FALSE(window->close());
    EXPECT_TRUE(window->isHidden());
}

} // namespace
} // namespace tervale::app
