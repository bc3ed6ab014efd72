#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QMouseEvent>
#include <QTest>
#include <QToolButton>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <iostream>
#include <map>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "EditorFixture.h"
#include "LevelSession.h"
#include "UserInput.h"
#include "editors/FrmUnit.h"
#include "level/LevelFiles.h"
#include "mapview/FrmMap.h"
#include "mapview/FrmToolBar.h"
#include "terrain/FrmRandom.h"
#include "terrain/LandscapeFilters.h"
#include "terrain/RandomObjects.h"

namespace tervale::app::test {
namespace {

using level::HeightMap;
using level::ObjectRecord;
using tervale::test::Choose;
using tervale::test::Type;

// A failure names the seed and the step. TERVALE_SOAK_SEED runs another seed;
// TERVALE_SOAK_TRACE=1 prints every action before it is sent (the last line
// before a sanitizer report is the action that caused it) and the totals.
constexpr std::uint32_t DefaultSeed = 20240611;
constexpr int Steps = 5600;
constexpr int CheckEvery = 700;
constexpr int PicturePixels = 512; // the map picture's width and height in pixels

// What a stroke adds to or takes from its centre cell, by brush size 1..4.
constexpr std::array<int, 5> CentreStroke{0, 12, 20, 24, 26};

// Several times what the soak's small random map draws (about a quarter of a
// million numbers).
constexpr std::size_t QueuedDraws = 1 << 20;

// The kind texts typed into the object editor: numbers it stores and texts it
// refuses. UnitID2 is never typed as 0: a user who gives an object no class and
// moves it to the corner has emptied its slot on purpose, which the slot checks
// could not tell from a fault.
const std::array<const char*, 14> UnitIdTexts{"1",   "5",   "12", "200", "255", "0",   " 12 ",
                                              "256", "300", "-1", "abc", "",    "7x8", "3"};
const std::array<const char*, 9> UnitId2Texts{"1", "2", "5", "9", "255", "abc", "", "999", "5"};

std::uint32_t SoakSeed()
{
    const char* given = std::getenv("TERVALE_SOAK_SEED");
    return given != nullptr ? static_cast<std::uint32_t>(std::strtoul(given, nullptr, 10)) : DefaultSeed;
}

std::string Describe(const ObjectRecord& r)
{
    std::ostringstream out;
    out << "kind " << int{r.UnitId1} << "/" << int{r.UnitId2} << " player " << int{r.Player} << " at " << int{r.PosX}
        << "." << int{r.PosXFine} << "," << int{r.PosY} << "." << int{r.PosYFine} << " field7 " << int{r.Field7}
        << " direction " << int{r.Direction} << " extra "
        << std::count_if(r.ExtraData.begin(), r.ExtraData.end(), [](std::uint8_t b) { return b != 0; }) << " non-zero";
    return out.str();
}

// The editor on levl2001, used at random through its windows and menus.
class EditorSoakTest : public EditorFixture {
protected:
    void SetUp() override { StartInstalled(); }

    shell::ProgramState& State() { return Editor().State(); }
    HeightMap& Heights() { return State().Level.Map; }
    ObjectRecord& Record(int slot) { return State().Level.Objects.Record(slot); }
    MapPictureView& MapPictureFront() { return *Main().frmMap()->PictureFront(); }
    FrmUnit& Unit() { return *qobject_cast<FrmUnit*>(Main().Tools().frmUnit); }
    void Trigger(const char* action)
    {
        QAction* item = Main().findChild<QAction*>(action);
        ASSERT_NE(item, nullptr) << action;
        item->trigger();
    }
    template <typename T>
    T& UnitControl(const char* name)
    {
        return *Unit().findChild<T*>(name);
    }

    int Draw(int n) { return std::uniform_int_distribution<int>(0, n - 1)(m_random); }
    bool Chance(int percent) { return Draw(100) < percent; }

    // Records the action about to be sent under its kind.
    void Note(const std::string& kind, const std::string& detail = {})
    {
        ++m_tally[kind];
        m_action = "step " + std::to_string(m_step) + ": " + kind + (detail.empty() ? "" : " " + detail);
        if (m_trace) {
            std::cerr << m_action << '\n';
        }
    }

    std::string Totals() const
    {
        std::string text;
        for (const auto& [kind, count] : m_tally) {
            text += kind + ": " + std::to_string(count) + "\n";
        }
        return text;
    }

    void RunSoak();
    void MouseStep();
    void EditorStep();
    void ModeStep();
    void FilterStep();
    void RandomMapRun();
    void CheckLevel();
    void CheckSlots();
    void CheckRoundTrip();

    int RandomPixel();
    Qt::MouseButton RandomButton();
    void Send(QEvent::Type type, int px, int py, Qt::MouseButton button);
    void CheckStroke(int px, int py, bool outside, int buttons, const HeightMap& before);
    void CheckMove(int px, int py, int buttons, int selected);

    std::mt19937 m_random{SoakSeed()};
    bool m_trace = std::getenv("TERVALE_SOAK_TRACE") != nullptr;
    int m_step = 0;
    std::string m_action = "start-up";
    std::map<std::string, int> m_tally;
    Qt::MouseButtons m_held = Qt::NoButton;
    // The height under the pointer where the last press began a stroke: what
    // the middle button flattens to until a button is released.
    std::optional<int> m_strokeHeight;
    bool m_generated = false; // every slot has been emptied by the random map
};

void EditorSoakTest::RunSoak()
{
    const int randomMapStep = Steps / 5 + Draw(Steps / 4);
    for (m_step = 1; m_step <= Steps && !HasFailure(); ++m_step) {
        if (m_step == randomMapStep) {
            RandomMapRun();
            continue;
        }
        const int roll = Draw(1000);
        if (roll < 920) {
            MouseStep();
        } else if (roll < 950) {
            EditorStep();
        } else if (roll < 965) {
            ModeStep();
        } else if (roll < 980) {
            const int size = 1 + Draw(4);
            Note("brush size", std::to_string(size));
            Main().BS(size)->trigger();
        } else if (roll < 995) {
            FilterStep();
        } else {
            Note("pending events");
            QCoreApplication::processEvents();
        }
        if (m_step % CheckEvery == 0) {
            CheckLevel();
        } else {
            CheckSlots();
        }
    }
    CheckLevel();
}

// Mostly inside the picture, some on its outer pixels, a few just beyond it
// as a drag that leaves the picture reports them.
int EditorSoakTest::RandomPixel()
{
    static constexpr std::array<int, 8> Edges{
        0, 1, 2, 3, PicturePixels - 4, PicturePixels - 3, PicturePixels - 2, PicturePixels - 1};
    const int roll = Draw(100);
    if (roll < 6) {
        return Chance(50) ? -1 - Draw(6) : PicturePixels + Draw(6);
    }
    if (roll < 14) {
        return Edges[static_cast<std::size_t>(Draw(static_cast<int>(Edges.size())))];
    }
    return Draw(PicturePixels);
}

Qt::MouseButton EditorSoakTest::RandomButton()
{
    const int roll = Draw(100);
    return roll < 45 ? Qt::LeftButton : roll < 80 ? Qt::RightButton : Qt::MiddleButton;
}

void EditorSoakTest::Send(QEvent::Type type, int px, int py, Qt::MouseButton button)
{
    const QPointF at(px, py);
    QMouseEvent event(type, at, MapPictureFront().mapToGlobal(at), button, m_held, Qt::NoModifier);
    QApplication::sendEvent(&MapPictureFront(), &event);
}

void EditorSoakTest::MouseStep()
{
    const int px = RandomPixel();
    const int py = RandomPixel();
    const std::string at = std::to_string(px) + "," + std::to_string(py);
    const bool outside = px < 0 || py < 0 || px >= PicturePixels || py >= PicturePixels;
    const std::string mode = State().Map.Mode == mapview::EditMode::Landscape ? " (landscape)" : " (unit)";
    const auto bits = [](Qt::MouseButtons buttons) {
        return (buttons.testFlag(Qt::LeftButton) ? 1 : 0) | (buttons.testFlag(Qt::RightButton) ? 2 : 0) |
               (buttons.testFlag(Qt::MiddleButton) ? 4 : 0);
    };
    const auto name = [](Qt::MouseButton button) {
        return std::string(button == Qt::LeftButton ? "left" : button == Qt::RightButton ? "right" : "middle");
    };

    const HeightMap before = Heights();
    const int selected = State().Map.SelectedObject;
    const int roll = Draw(100);
    int reported = 0; // the buttons the map sees, as its bit set
    if (m_held == Qt::NoButton ? roll < 55 : roll < 70) {
        Note("mouse move" + mode, at + " buttons " + std::to_string(bits(m_held)));
        reported = bits(m_held);
        Send(QEvent::MouseMove, px, py, Qt::NoButton);
    } else if (m_held == Qt::NoButton || roll >= 94) {
        // A press, now and then of a second button while one is held.
        Qt::MouseButton button = RandomButton();
        if (m_held.testFlag(button)) {
            return;
        }
        Note("mouse press " + name(button) + mode, at);
        m_held |= button;
        m_strokeHeight.reset();
        if (!outside) {
            m_strokeHeight =
                std::clamp<int>(before.Heights(px / 4 + 1, py / 4 + 1), HeightMap::MinHeight, HeightMap::MaxHeight);
        }
        reported = bits(button);
        Send(QEvent::MouseButtonPress, px, py, button);
    } else {
        Qt::MouseButton button = Qt::LeftButton;
        while (!m_held.testFlag(button)) {
            button = RandomButton();
        }
        Note("mouse release " + name(button) + mode, at);
        m_held &= ~Qt::MouseButtons(button);
        m_strokeHeight.reset();
        Send(QEvent::MouseButtonRelease, px, py, button);
    }
    if (outside) {
        ++m_tally["mouse events outside the picture"];
    }
    if (State().Map.Mode == mapview::EditMode::Landscape) {
        CheckStroke(px, py, outside, reported, before);
    } else {
        CheckMove(px, py, reported, selected);
    }
}

// A stroke changes the cell under the pointer by the brush's centre amount
// (or flattens its square to the height where the stroke began); off the
// picture nothing changes at all.
void EditorSoakTest::CheckStroke(int px, int py, bool outside, int buttons, const HeightMap& before)
{
    if (outside) {
        const auto was = before.Cells();
        const auto now = Heights().Cells();
        EXPECT_TRUE(std::equal(was.begin(), was.end(), now.begin())) << m_action;
        return;
    }
    const int cx = px / 4 + 1;
    const int cy = py / 4 + 1;
    const int size = State().Map.BrushSize;
    const int was = std::clamp<int>(before.Heights(cx, cy), HeightMap::MinHeight, HeightMap::MaxHeight);
    const int now = Heights().Heights(cx, cy);
    const int stroke = CentreStroke.at(static_cast<std::size_t>(size));
    switch (buttons) {
    case 1: EXPECT_EQ(now, std::min<int>(HeightMap::MaxHeight, was + stroke)) << m_action; break;
    case 2: EXPECT_EQ(now, std::max<int>(HeightMap::MinHeight, was - stroke)) << m_action; break;
    case 4: {
        const int target = m_strokeHeight.value_or(was);
        EXPECT_EQ(now, target) << m_action;
        EXPECT_EQ(Heights().Heights(terrain::WrappedCoord(cx + size - 1), terrain::WrappedCoord(cy + size - 1)), target)
            << m_action;
        break;
    }
    default: break;
    }
}

// The right button takes the selected object to the pointer, held in 0..255.
void EditorSoakTest::CheckMove(int px, int py, int buttons, int selected)
{
    if (buttons != 2 || selected == 0) {
        return;
    }
    EXPECT_EQ(Record(selected).PosX, std::clamp((px + 2) / 2, 0, 255)) << m_action;
    EXPECT_EQ(Record(selected).PosY, std::clamp((py + 2) / 2, 0, 255)) << m_action;
}

// A few object editor actions in a row, as a user edits one object; with
// nothing selected, most bursts start by creating an object.
void EditorSoakTest::EditorStep()
{
    if (!Unit().isVisible()) {
        Note("toolbar unit button", "to reach the object editor");
        Main().frmToolBar()->Toolbar(1)->click();
    }
    const auto click = [this](const char* button) {
        QTest::mouseClick(&UnitControl<QToolButton>(button), Qt::LeftButton);
    };
    const auto choose = [this](const char* kind, const char* list) {
        QComboBox& box = UnitControl<QComboBox>(list);
        if (box.isEnabled() && box.count() > 0) {
            const int index = Draw(box.count());
            Note(kind, std::to_string(index));
            Choose(box, index);
        }
    };
    for (int actions = 1 + Draw(4); actions > 0; --actions) {
        const bool selected = State().Map.SelectedObject != 0;
        switch (!selected && Chance(60) ? 0 : Draw(9)) {
        case 0:
            Note("object create");
            click("cmdCreate");
            break;
        case 1:
            Note("object delete");
            click("cmdDelete");
            break;
        case 2:
            Note("object save");
            click("Command1");
            break;
        case 3: choose("object owner", "cmbColor"); break;
        case 4: choose("object direction", "lstDirection"); break;
        case 5: choose("object quick pick", "cmbFast"); break;
        case 6:
        case 7: {
            const char* text = UnitIdTexts[static_cast<std::size_t>(Draw(static_cast<int>(UnitIdTexts.size())))];
            Note("object UnitID text", std::string("\"") + text + "\"");
            Type(UnitControl<QLineEdit>("txtUnitID"), text);
            break;
        }
        default: {
            const char* text = UnitId2Texts[static_cast<std::size_t>(Draw(static_cast<int>(UnitId2Texts.size())))];
            Note("object UnitID2 text", std::string("\"") + text + "\"");
            Type(UnitControl<QLineEdit>("txtUnitID2"), text);
            break;
        }
        }
        CheckSlots();
    }
}

void EditorSoakTest::ModeStep()
{
    const int roll = Draw(10);
    if (roll < 8) {
        const bool landscape = roll < 4;
        Note("mode menu", landscape ? "map editor" : "unit editor");
        (landscape ? Main().mnuEditMap() : Main().mnuEditUnit())->trigger();
    } else {
        Note("mode toolbar", roll == 8 ? "landscape" : "unit");
        Main().frmToolBar()->Toolbar(roll == 8 ? 0 : 1)->click();
    }
}

void EditorSoakTest::FilterStep()
{
    // Clearing and deleting everything are rarer than the gentler filters.
    static constexpr std::array<const char*, 10> Filters{
        "mnuSmoothLS", "mnuSmoothLS", "mnuMakeMoreRelief", "mnuMakeMoreRelief", "mnuSpread",
        "mnuSpread",   "mnuRedraw",   "mnuRedraw",         "mnuClear",          "mnuDeleteAllObjects"};
    const char* filter = Filters[static_cast<std::size_t>(Draw(static_cast<int>(Filters.size())))];
    Note(std::string("filter ") + filter);
    Trigger(filter);
}

void EditorSoakTest::RandomMapRun()
{
    Note("random map");
    Trigger("mnuCreateRandom");
    auto* window = Main().findChild<FrmRandom*>("frmRandom");
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(window->isVisible());
    // One island and one low-land: a small map that still gets forests, wild
    // men and shamans (too few lands for all four, which the user is told).
    const std::pair<const char*, const char*> counts[] = {
        {"txtIslands", "1"}, {"txtLands", "1"}, {"txtFilters", "2"}, {"txtForests", "4"}, {"txtWildMen", "3"}};
    for (const auto& [box, text] : counts) {
        window->findChild<QLineEdit*>(box)->setText(text);
    }
    // The generator seeds the program's random source from the clock; numbers
    // queued beforehand are drawn first, so the soak's seed decides the map.
    std::vector<float> numbers(QueuedDraws);
    for (float& number : numbers) {
        number = static_cast<float>(m_random() >> 8U) / 16777216.0F;
    }
    State().Random.Script(numbers);
    const std::uint64_t drawsBefore = State().Random.DrawCount();
    const std::size_t messagesBefore = m_messages.size();
    QTest::mouseClick(window->findChild<QToolButton*>("cmdCreate"), Qt::LeftButton);

    const std::uint64_t draws = State().Random.DrawCount() - drawsBefore;
    EXPECT_LE(draws, QueuedDraws) << "the map was drawn partly from the clock";
    if (m_trace) {
        std::cerr << "random map draws: " << draws << '\n';
    }
    EXPECT_FALSE(window->isVisible()); // its frame is hidden after the run
    for (std::size_t i = messagesBefore; i < m_messages.size(); ++i) {
        EXPECT_EQ(m_messages[i].text, terrain::NoLandForShamanMessage);
    }
    m_generated = true;
}

// The level after a redraw: heights in range, and the slots as CheckSlots
// wants them.
void EditorSoakTest::CheckLevel()
{
    SCOPED_TRACE("check after " + m_action);
    Trigger("mnuRedraw");
    for (int y = 1; y <= HeightMap::Size; ++y) {
        for (int x = 1; x <= HeightMap::Size; ++x) {
            const int height = Heights().Heights(x, y);
            ASSERT_TRUE(height >= HeightMap::MinHeight && height <= HeightMap::MaxHeight)
                << height << " at " << x << "," << y;
        }
    }
    CheckSlots();
}

// Every free slot exactly as the editor's delete leaves one, every used slot
// a whole object, and the selection on a used slot or none.
void EditorSoakTest::CheckSlots()
{
    if (HasFailure()) {
        return; // the first broken slot is the one to look at
    }
    for (int slot = 1; slot <= level::ObjectTable::SlotCount; ++slot) {
        const ObjectRecord& record = Record(slot);
        if (record.IsFree()) {
            // Delete keeps only Field7 and the facing.
            ObjectRecord cleared;
            cleared.Field7 = record.Field7;
            cleared.Direction = record.Direction;
            ASSERT_EQ(record, cleared) << m_action << ": slot " << slot << ": " << Describe(record);
        } else if (m_generated) {
            // Whatever made the object, the editor wrote it whole: a class, an
            // owner and a facing from the lists, zeros where it writes zeros.
            const bool whole = record.UnitId2 != 0 &&
                               (record.Player <= level::Player::Green || record.Player == level::Player::Nature);
            const bool zeros =
                record.PosXFine == 0 && record.PosYFine == 0 &&
                std::all_of(record.ExtraData.begin(), record.ExtraData.end(), [](std::uint8_t b) { return b == 0; });
            ASSERT_TRUE(whole && zeros && record.Direction <= 4)
                << m_action << ": slot " << slot << ": " << Describe(record);
        }
    }
    const int selected = State().Map.SelectedObject;
    ASSERT_TRUE(selected >= 0 && selected <= level::ObjectTable::SlotCount) << m_action << ": " << selected;
    ASSERT_TRUE(selected == 0 || !Record(selected).IsFree())
        << m_action << ": slot " << selected << " is selected but free: " << Describe(Record(selected));
}

// Saved and read back into a level of its own, the soaked level is the same.
void EditorSoakTest::CheckRoundTrip()
{
    const std::size_t messagesBefore = m_messages.size();
    Trigger("mnuSave");
    EXPECT_EQ(m_messages.size(), messagesBefore) << "the save reported a problem: " << m_messages.back().text;
    EXPECT_EQ(fs::file_size(level::FindLevelFiles(State().Level.CurrentLevelPath).Dat), 192137u);

    tervale::test::LevelSession saved;
    ASSERT_TRUE(saved.Load(State().Level.CurrentLevelPath, level::LoadMode::ReadOnly).ok);
    const auto written = Heights().Cells();
    const auto read = saved.state.Level.Map.Cells();
    const auto differ = std::mismatch(written.begin(), written.end(), read.begin());
    EXPECT_EQ(differ.first, written.end()) << "height " << (differ.first - written.begin()) << " differs";
    for (int slot = 1; slot <= level::ObjectTable::SlotCount; ++slot) {
        ASSERT_EQ(saved.state.Level.Objects.Record(slot), Record(slot))
            << "slot " << slot << ": " << Describe(saved.state.Level.Objects.Record(slot)) << " read, "
            << Describe(Record(slot)) << " saved";
    }
}

TEST_F(EditorSoakTest, ThousandsOfRandomEditsKeepTheLevelWholeAndItSavesAndLoadsUnchanged)
{
    SCOPED_TRACE("seed " + std::to_string(SoakSeed()) + " (set TERVALE_SOAK_SEED to replay another)");
    RunSoak();
    ASSERT_FALSE(HasFailure());

    // The only messages are the object editor refusing a kind and the random
    // map's note about shamans.
    for (const ShownMessage& message : m_messages) {
        EXPECT_TRUE(message.text.ends_with("The selected object was not changed.") ||
                    message.text == terrain::NoLandForShamanMessage)
            << message.text;
    }
    CheckRoundTrip();
    if (m_trace) {
        std::cerr << Totals() << "messages: " << m_messages.size() << '\n';
    }
}

} // namespace
} // namespace tervale::app::test
