/*
 * Runs the random map window against a level session whose host records status texts and messages
 * instead of showing them. The holder makes the window on the first Show and hands the same one
 * back until it is closed. A click on Create runs the generator to its end before returning, so
 * the level, the statuses and the seed label can be read straight after it. A run hides the
 * window, and so a further run in the same test begins with another Show.
 */
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTest>
#include <QToolButton>

#include <algorithm>
#include <string>

#include "LevelSession.h"
#include "SymmetryCheck.h"
#include "terrain/FrmRandom.h"

namespace tervale::app {
namespace {

class FrmRandomTest : public ::testing::Test {
protected:
    // These helpers find controls by object name, so the names must match those the window gives
    // its controls.
    QLineEdit& Text(FrmRandom& window, const char* name) { return *window.findChild<QLineEdit*>(name); }
    QCheckBox& Check(FrmRandom& window, const char* name) { return *window.findChild<QCheckBox*>(name); }
    QComboBox& SymmetryList(FrmRandom& window) { return *window.findChild<QComboBox*>("cboSymmetry"); }
    QString SeedUsed(FrmRandom& window) { return window.findChild<QLabel*>("lblSeedUsed")->text(); }
    void Create(FrmRandom& window) { QTest::mouseClick(window.findChild<QToolButton*>("cmdCreate"), Qt::LeftButton); }
    // Counts that make the generator finish at once.
    void AskForNothing(FrmRandom& window)
    {
        for (const char* name : {"txtIslands", "txtLands", "txtFilters", "txtForests", "txtWildMen"}) {
            Text(window, name).setText("0");
        }
        // Shamans have no count; their box has to be cleared as well.
        Check(window, "chkShamen").setChecked(false);
    }

    // The order of these members matters: state and host refer into session, and the holder refers
    // to both. Being last, the holder is destroyed first, while the session still exists.
    test::LevelSession session;
    shell::ProgramState& state = session.state;
    test::RecordingHost& host = session.host;
    FrmRandomHolder holder{state, host, TERVALE_RESOURCES};
};

TEST_F(FrmRandomTest, OpensWithTheDefaultCountsAndEveryBoxTicked)
{
    FrmRandom& window = holder.Show();
    EXPECT_EQ(window.windowTitle(), "Create Random Map");
    EXPECT_TRUE(window.isVisible());
    const std::pair<const char*, QString> counts[] = {
        {"txtIslands", "15"}, {"txtLands", "15"}, {"txtFilters", "5"}, {"txtForests", "15"}, {"txtWildMen", "15"}};
    for (const auto& [name, text] : counts) {
        EXPECT_EQ(Text(window, name).text(), text) << name;
    }
    for (const char* name : {"chkDelete", "chkShamen", "chkBlue", "chkRed", "chkYellow", "chkGreen"}) {
        EXPECT_TRUE(Check(window, name).isChecked()) << name;
    }
    // No seed yet (a new one each run), no seed used, and no symmetry.
    EXPECT_TRUE(Text(window, "txtSeed").text().isEmpty());
    EXPECT_TRUE(SeedUsed(window).isEmpty());
    EXPECT_EQ(SymmetryList(window).count(), 5);
    EXPECT_EQ(SymmetryList(window).currentText(), "None");
    EXPECT_EQ(window.Inputs().Symmetry, fairness::SymmetryMode::None);
    auto* button = window.findChild<QToolButton*>("cmdCreate");
    EXPECT_EQ(button->toolTip(), "Create the map!");
    // The picture reads "Create", as the tool tip says.
    const QImage create(TERVALE_RESOURCES "/create.gif");
    // Both images are brought to RGB32 so that they compare pixel by pixel in one format; the
    // ratio of 1.0 keeps the icon from being scaled for a dense screen.
    EXPECT_EQ(button->icon().pixmap(create.size(), 1.0).toImage().convertToFormat(QImage::Format_RGB32),
              create.convertToFormat(QImage::Format_RGB32));
    EXPECT_TRUE(button->text().isEmpty());
}

TEST_F(FrmRandomTest, NothingToMakeLeavesAFlatEmptyLevelAndHidesTheWindow)
{
    // Raised land and an object in slot 5 go in first, so that a flat, empty level afterwards is
    // the work of the run.
    state.Level.Map.Fill(300);
    state.Level.Objects.Record(5) = level::ObjectRecord{.UnitId1 = 1, .UnitId2 = 5, .PosY = 9, .PosX = 9};
    FrmRandom& window = holder.Show();
    AskForNothing(window);
    Create(window);

    const auto heights = state.Level.Map.Cells();
    EXPECT_TRUE(std::all_of(heights.begin(), heights.end(), [](std::int16_t h) { return h == 0; }));
    EXPECT_EQ(state.Level.Objects.FirstFreeSlot(), 1);
    // Slot 1 being free says nothing about later slots, so the one that was filled is checked by
    // itself.
    EXPECT_TRUE(state.Level.Objects.Record(5).IsFree());
    // Phases with a count of 0 report nothing: just the deletion and the summary remain.
    ASSERT_EQ(host.statusTexts.size(), 2U);
    EXPECT_EQ(host.statusTexts[0], "Phase 1: Delete Old Map");
    // A result of 0 from rfind with position 0 means "starts with". The seed that follows differs
    // from run to run, so it is left out of the comparison.
    EXPECT_EQ(host.statusTexts[1].rfind("Created a random map: 0 islands, 0 low-lands, 0 land filters, 0 forests, 0 "
                                        "wildmen-groups, seed ",
                                        0),
              0U)
        << host.statusTexts[1];
    EXPECT_TRUE(window.isHidden());
    EXPECT_FALSE(window.isMinimized());
}

TEST_F(FrmRandomTest, TheDefaultsRunToTheEndWithTheWindowMinimised)
{
    FrmRandom& window = holder.Show();
    bool minimisedWhileRunning = true;
    // The host's own redraw handler is kept and called first, so the run behaves as it would
    // without the test's check.
    const std::function<void()> paint = host.onRedraw;
    host.onRedraw = [&] {
        paint();
        // One redraw with the window not minimised turns the flag false for the rest of the run.
        minimisedWhileRunning = minimisedWhileRunning && window.isMinimized();
    };
    Create(window);

    EXPECT_TRUE(minimisedWhileRunning);
    EXPECT_TRUE(window.isHidden());
    EXPECT_FALSE(window.isMinimized());
    const auto& statuses = host.statusTexts;
    EXPECT_NE(std::find(statuses.begin(), statuses.end(), "Phase 2: Creating Island: 15/15"), statuses.end());
    EXPECT_NE(std::find(statuses.begin(), statuses.end(), "Phase 4: Filtering... (5/5)"), statuses.end());
    ASSERT_GE(statuses.size(), 2U);
    const std::uint64_t seed = SeedUsed(window).mid(QStringLiteral("Seed used: ").size()).toULongLong();
    // The summary is built from default engine inputs, so this also ties the window's opening
    // values to the engine's defaults.
    EXPECT_EQ(statuses.back(), terrain::RunSummary(terrain::RandomLevelInputs{}, seed));
    // The summary comes last, which puts the shaman phase one place before it.
    const std::string& last = statuses[statuses.size() - 2];
    EXPECT_EQ(last.rfind("Phase 7: Placing Shamans", 0), 0u) << last;
    // Islands: land above the water, with water left around it.
    const auto heights = state.Level.Map.Cells();
    const auto land = std::count_if(heights.begin(), heights.end(), [](std::int16_t h) { return h > 0; });
    // The bounds are loose because each run draws a new seed: a fair amount of land, but not a map
    // without water.
    EXPECT_GT(land, 1000);
    EXPECT_LT(land, static_cast<long>(heights.size()));
    EXPECT_NE(state.Level.Objects.FirstFreeSlot(), 1); // forests, wild men and shamans
}

TEST_F(FrmRandomTest, AfterARunTheSameWindowReturnsAndAfterClosingAFreshOne)
{
    FrmRandom* first = &holder.Show();
    AskForNothing(*first);
    // The window would not write 0.4 by itself, so finding it again shows that the typed text was
    // kept and not replaced by a default or a rounded count.
    Text(*first, "txtIslands").setText("0.4");
    Create(*first);
    EXPECT_EQ(&holder.Show(), first);
    EXPECT_EQ(Text(*first, "txtIslands").text(), "0.4");

    first->close();
    // Qt holds back deferred deletion until control returns to an event loop, which a test does
    // not do here. Sending these events by hand deletes the closed window, and the holder then
    // reports none.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(holder.Window(), nullptr);
    FrmRandom& second = holder.Show();
    EXPECT_EQ(Text(second, "txtIslands").text(), "15");
    EXPECT_TRUE(Check(second, "chkShamen").isChecked());
}

TEST_F(FrmRandomTest, InTheMainWindowAClosedWindowTakesItsFrameAlong)
{
    QMdiArea area;
    area.show();
    // The last argument places a newly made window, here in a frame of the area. The callback
    // refers to the area, which is therefore declared before the holder. With delete-on-close set,
    // closing the frame deletes the window inside it too.
    FrmRandomHolder placed{state, host, TERVALE_RESOURCES, [&area](FrmRandom& window) {
                               QMdiSubWindow* frame = area.addSubWindow(&window);
                               frame->setAttribute(Qt::WA_DeleteOnClose);
                           }};
    FrmRandom& first = placed.Show();
    AskForNothing(first);
    Create(first);
    EXPECT_TRUE(first.parentWidget()->isHidden()); // the frame is hidden after a run
    EXPECT_EQ(&placed.Show(), &first);
    EXPECT_TRUE(first.parentWidget()->isVisible());

    // The frame is closed here, not the window, as a user would do it in the main window.
    ASSERT_TRUE(first.parentWidget()->close());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(area.subWindowList().isEmpty());
    FrmRandom& second = placed.Show();
    EXPECT_EQ(Text(second, "txtIslands").text(), "15");
    // The old frame is gone and the fresh window has its own, so there is one and not two.
    EXPECT_EQ(area.subWindowList().size(), 1);
}

// The seed used shows after a run and, typed into the seed box with the same
// counts, makes the same level; the symmetry chosen reaches the engine.
TEST_F(FrmRandomTest, TheSeedUsedMakesTheLevelAgainAndTheSymmetryReachesTheEngine)
{
    FrmRandom& window = holder.Show();
    AskForNothing(window);
    Text(window, "txtIslands").setText("3");
    Text(window, "txtForests").setText("4");
    Check(window, "chkShamen").setChecked(true);
    Create(window);
    const QString shown = SeedUsed(window);
    ASSERT_TRUE(shown.startsWith("Seed used: ")) << shown.toStdString();
    // "Seed used: " is 11 characters long; the rest is the number.
    const std::string seed = shown.mid(11).toStdString();
    EXPECT_NE(host.statusTexts.back().find(", seed " + seed), std::string::npos) << host.statusTexts.back();
    // A copy is needed, as the next run overwrites the level in the session.
    const level::Level first = state.Level;

    holder.Show();
    // The counts are still in the window from the first run, so the seed is the one thing to fill
    // in.
    Text(window, "txtSeed").setText(QString::fromStdString(seed));
    Create(window);
    EXPECT_EQ(SeedUsed(window), shown);
    EXPECT_TRUE(state.Level.Map == first.Map);
    EXPECT_TRUE(state.Level.Objects == first.Objects);

    // The engine, given the same seed and the window's inputs with a quarter
    // turn, makes what the window makes.
    holder.Show();
    SymmetryList(window).setCurrentText("Quarter turns (quad)");
    ASSERT_EQ(window.Inputs().Symmetry, fairness::SymmetryMode::Quad);
    Create(window);
    // The symmetry step reports after the other phases and just before the summary.
    EXPECT_EQ(host.statusTexts[host.statusTexts.size() - 2], "Symmetry: quad");
    // An empty text means that no cell or object breaks the symmetry.
    EXPECT_EQ(tervale::test::SymmetryFault(state.Level, fairness::SymmetryMode::Quad), "");
    // A separate session shows that the result depends on the inputs and the seed alone, not on
    // the level that was there before. The seed box still holds the same seed for the window's
    // run.
    test::LevelSession engine;
    ASSERT_TRUE(terrain::RandomLevel(engine.state, engine.host).Run(window.Inputs(), std::stoull(seed)));
    EXPECT_TRUE(state.Level.Map == engine.state.Level.Map);
    EXPECT_TRUE(state.Level.Objects == engine.state.Level.Objects);
}

TEST_F(FrmRandomTest, ASeedTooLargeIsRefusedAndNothingRuns)
{
    FrmRandom& window = holder.Show();
    AskForNothing(window);
    // This is 2 to the power 64, one more than an unsigned 64-bit number can hold.
    Text(window, "txtSeed").setText("18446744073709551616");
    Create(window);
    ASSERT_EQ(host.messages.size(), 1U);
    EXPECT_EQ(host.messages[0].text, terrain::BadSeedMessage);
    // Not even the deletion phase has reported, so the seed is checked before the old level is
    // touched.
    EXPECT_TRUE(host.statusTexts.empty());
    EXPECT_TRUE(SeedUsed(window).isEmpty());
}

} // namespace
} // namespace tervale::app
