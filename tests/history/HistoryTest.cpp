#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "LevelBytes.h"
#include "LevelSession.h"
#include "TempFolder.h"
#include "editors/ObjectEditorModel.h"
#include "history/History.h"
#include "mapview/MapEditing.h"
#include "terrain/LandscapeFilters.h"
#include "terrain/RandomLevel.h"

namespace tervale::history {
namespace {

using mapview::EditMode;

// What a state of the level is judged by: the bytes a save writes, the level
// variables' boxes (a save keeps only the texts) and the selection.
struct Snapshot {
    std::vector<std::uint8_t> dat;
    std::vector<std::uint8_t> hdr;
    level::LevelHeader header;
    Selection selection;
};

bool IsWater(mapview::Colour colour)
{
    return mapview::Red(colour) == 0 && mapview::Green(colour) == 0;
}

// A level loaded from a pair whose uninterpreted bytes hold a pattern, with
// the object editor and the history an editor would have for it.
class HistoryTest : public ::testing::Test {
protected:
    HistoryTest()
    {
        state.Catalogue.BuildDefaultCatalogue();
        state.Catalogue.SortCatalogue();
        for (const char* name : {"level", "scratch"}) {
            test::WriteBytes(folder / (std::string(name) + ".DAT"), test::SampleDat());
            test::WriteBytes(folder / (std::string(name) + ".HDR"), test::SampleHdr());
        }
        EXPECT_TRUE(session.Load((folder / "level").string()).ok);
        state.Saved.Remember(state.Level);
        history.Clear();
    }

    // Saves a copy of the level over the scratch pair, whose other bytes never
    // change, and keeps what the save wrote.
    Snapshot Take()
    {
        level::Level copy = state.Level;
        shell::SilentHost quiet;
        const std::string scratch = (folder / "scratch").string();
        EXPECT_TRUE(level::SaveLevel(scratch, copy, quiet).ok) << quiet.LastMessage();
        return Snapshot{test::ReadBytes(folder / "scratch.DAT"), test::ReadBytes(folder / "scratch.HDR"),
                        state.Level.Header, Selection::Of(state.Map)};
    }

    static ::testing::AssertionResult Same(const Snapshot& shown, const Snapshot& expected)
    {
        if (shown.dat != expected.dat) {
            return ::testing::AssertionFailure() << "the .DAT bytes differ";
        }
        if (shown.hdr != expected.hdr) {
            return ::testing::AssertionFailure() << "the .HDR bytes differ";
        }
        if (!shown.header.SameContent(expected.header)) {
            return ::testing::AssertionFailure() << "the level variables differ";
        }
        if (!(shown.selection == expected.selection)) {
            return ::testing::AssertionFailure()
                   << "selection " << shown.selection.Selected << "/" << shown.selection.Hovered << " instead of "
                   << expected.selection.Selected << "/" << expected.selection.Hovered;
        }
        return ::testing::AssertionSuccess();
    }

    // Whether the picture shows what a full repaint of the level would: every
    // pixel the same, but for water, whose shades are random.
    ::testing::AssertionResult ShowsTheLevel()
    {
        shell::ProgramState fresh;
        fresh.Level = state.Level;
        fresh.Map.Mode = state.Map.Mode;
        fresh.Map.SelectedObject = state.Map.SelectedObject;
        fresh.Map.HoverObject = state.Map.HoverObject;
        mapview::MapImage image;
        shell::SilentHost quiet;
        mapview::RedrawMap(fresh.Level, fresh.Map, fresh.Random, image, quiet);
        for (int y = 0; y < mapview::MapImage::Height; ++y) {
            for (int x = 0; x < mapview::MapImage::Width; ++x) {
                const mapview::Colour shown = session.image.Pixel(x, y);
                const mapview::Colour expected = image.Pixel(x, y);
                if (shown != expected && !(IsWater(shown) && IsWater(expected))) {
                    return ::testing::AssertionFailure() << "pixel " << x << "," << y << " is stale";
                }
            }
        }
        return ::testing::AssertionSuccess();
    }

    // The editor's mode switch: the whole map is repainted in the new mode.
    void SetMode(EditMode mode)
    {
        if (state.Map.Mode != mode) {
            state.Map.Mode = mode;
            state.Map.Cache.InvalidateAll();
            host.RedrawMap();
        }
    }

    // A pointer gesture over the map as the editor records it: press, moves
    // with the button held, release.
    void Drag(const std::string& name, int button, const std::vector<std::pair<int, int>>& pixels)
    {
        history.Begin(name);
        for (const auto& [px, py] : pixels) {
            mapview::EditMapAt(state, editor, host, px, py, button);
        }
        history.End();
    }

    test::TempFolder folder;
    test::LevelSession session;
    shell::ProgramState& state = session.state;
    test::RecordingHost& host = session.host;
    editors::ObjectEditorModel editor{state, host};
    History history{state, host};
};

// The model: every operation the editor records, run at random with undos
// and redos in between; after each, the level must be exactly the state the
// model says, down to every saved byte, and the picture a fresh redraw.
TEST_F(HistoryTest, RandomOperationsUndoAndRedoToExactlyTheRecordedStates)
{
    std::mt19937 rng(20261213);
    const auto below = [&rng](int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng); };
    const auto pixel = [&below] { return below(520) - 4; };
    const auto usedSlot = [this, &below] {
        for (int tries = 0; tries < 50; ++tries) {
            const int slot = 1 + below(level::ObjectTable::SlotCount);
            if (!state.Level.Objects.Record(slot).IsFree()) {
                return slot;
            }
        }
        return 1 + below(level::ObjectTable::SlotCount);
    };
    // An object editor operation on a slot chosen first, as a click would.
    const auto editorStep = [this, usedSlot](const std::string& name, const std::function<void()>& action) {
        SetMode(EditMode::Unit);
        history.Begin(name);
        state.Map.SelectedObject = usedSlot();
        editor.UpdateInfo();
        action();
        history.End();
    };
    const auto stroke = [&](const char* name, int button) {
        SetMode(EditMode::Landscape);
        state.Map.BrushSize = 1 + below(4);
        std::vector<std::pair<int, int>> path{{pixel(), pixel()}};
        for (int i = below(6); i > 0; --i) {
            path.emplace_back(path.back().first + below(21) - 10, path.back().second + below(21) - 10);
        }
        Drag(name, button, path);
    };
    const auto command = [&](const char* name, std::string (*run)(shell::ProgramState&, shell::Host&)) {
        history.Begin(name);
        run(state, host);
        history.End();
    };

    const std::vector<std::pair<std::string, std::function<void()>>> operations = {
        {"Raise terrain", [&] { stroke("Raise terrain", mapview::LeftButton); }},
        {"Lower terrain", [&] { stroke("Lower terrain", mapview::RightButton); }},
        {"Flatten terrain", [&] { stroke("Flatten terrain", mapview::MiddleButton); }},
        {"Smooth landscape", [&] { command("Smooth landscape", terrain::mnuSmoothLS_Click); }},
        {"Make more relief", [&] { command("Make more relief", terrain::mnuMakeMoreRelief_Click); }},
        {"Random nature-spread", [&] { command("Random nature-spread", terrain::mnuSpread_Click); }},
        // The two that empty a part of the level come up less often, so the level keeps something to edit.
        {"Clear map",
         [&] {
             if (below(4) == 0) {
                 command("Clear map", terrain::mnuClear_Click);
             }
         }},
        {"Delete all objects",
         [&] {
             if (below(4) == 0) {
                 command("Delete all objects", terrain::mnuDeleteAllObjects_Click);
             }
         }},
        {"Create the map!",
         [&] {
             terrain::RandomLevelInputs inputs;
             inputs.Islands = below(4);
             inputs.Lands = below(4);
             inputs.Filters = below(3);
             inputs.Forests = below(4);
             inputs.WildMen = below(3);
             inputs.DeleteOld = below(3) != 0;
             history.Begin("Create the map!");
             terrain::RandomLevel(state, host).Run(inputs, static_cast<std::uint64_t>(below(1 << 30)));
             history.End();
         }},
        {"Select object",
         [&] {
             SetMode(EditMode::Unit);
             const level::ObjectRecord& record = state.Level.Objects.Record(usedSlot());
             Drag("Select object", mapview::LeftButton, {{2 * record.PosX - 2, 2 * record.PosY - 2}});
         }},
        {"Move object",
         [&] {
             SetMode(EditMode::Unit);
             Drag("Move object", mapview::RightButton, {{pixel(), pixel()}, {pixel(), pixel()}});
         }},
        {"Hover",
         [&] {
             SetMode(EditMode::Unit);
             Drag("Hover", mapview::NoButton, {{pixel(), pixel()}});
         }},
        {"Create object", [&] { editorStep("Create object", [&] { editor.cmdCreate_Click(); }); }},
        {"Delete object", [&] { editorStep("Delete object", [&] { editor.cmdDelete_Click(); }); }},
        {"Apply object",
         [&] {
             editorStep("Apply object", [&] {
                 editor.Fields().UnitIdText = std::to_string(below(256));
                 editor.Command1_Click();
             });
         }},
        {"Change owner",
         [&] {
             editorStep("Change owner", [&] {
                 editor.Fields().OwnerIndex = below(5);
                 editor.OwnerChanged();
                 editor.Command1_Click();
             });
         }},
        {"Change direction",
         [&] {
             editorStep("Change direction", [&] {
                 editor.Fields().DirectionIndex = below(5);
                 editor.lstDirection_Change();
             });
         }},
        {"Change kind",
         [&] {
             editorStep("Change kind", [&] {
                 editor.Fields().QuickPickIndex = below(static_cast<int>(state.Catalogue.Entries().size()));
                 editor.cmbFast_Click();
             });
         }},
        {"Alliance",
         [&] {
             history.Begin("Alliance");
             state.Level.Header.Click(below(4), below(4));
             history.End();
         }},
        {"Type a number",
         [&] {
             // Typing changes the text at once; the step is named when the box loses the focus.
             std::string& text =
                 below(2) == 0 ? state.Level.Header.ScriptText(1 + below(3)) : state.Level.Header.MaskText(below(4));
             text = std::to_string(below(256));
             history.Record("Type a number");
         }},
    };

    struct Done {
        std::string name;
        Snapshot before;
        Snapshot after;
    };
    std::vector<Done> steps;
    std::size_t position = 0;
    // The position at the last save, while it can come back (NoSave once a
    // new step has dropped the redo steps that led to it).
    constexpr std::size_t NoSave = static_cast<std::size_t>(-1);
    std::size_t savedAt = 0;
    Snapshot current = Take();
    int undos = 0;
    int redos = 0;
    for (int round = 0; round < 400; ++round) {
        const int choice = below(10);
        std::string what;
        if (choice < 2 && position > 0) {
            what = "undo of " + steps[position - 1].name;
            ASSERT_EQ(history.UndoName(), steps[position - 1].name);
            ASSERT_TRUE(history.Undo());
            current = Take();
            --position;
            ++undos;
            ASSERT_TRUE(Same(current, steps[position].before)) << what << " at round " << round;
            ASSERT_TRUE(ShowsTheLevel()) << what << " at round " << round;
        } else if (choice < 3 && position < steps.size()) {
            what = "redo of " + steps[position].name;
            ASSERT_EQ(history.RedoName(), steps[position].name);
            ASSERT_TRUE(history.Redo());
            current = Take();
            ASSERT_TRUE(Same(current, steps[position].after)) << what << " at round " << round;
            ++position;
            ++redos;
            ASSERT_TRUE(ShowsTheLevel()) << what << " at round " << round;
        } else {
            const auto& [name, run] = operations[static_cast<std::size_t>(below(static_cast<int>(operations.size())))];
            what = name;
            Snapshot before = current;
            before.selection = Selection::Of(state.Map); // a mode switch or a hover may have moved it
            const std::size_t stepsBefore = history.StepCount();
            run();
            current = Take();
            const bool changed =
                current.dat != before.dat || current.hdr != before.hdr || !current.header.SameContent(before.header);
            if (changed) {
                if (savedAt != NoSave && savedAt > position) {
                    savedAt = NoSave;
                }
                steps.resize(position);
                steps.push_back(Done{name, before, current});
                ++position;
                ASSERT_EQ(history.UndoName(), name) << "round " << round;
                ASSERT_FALSE(history.CanRedo());
            } else {
                ASSERT_EQ(history.StepCount(), stepsBefore) << name << " changed nothing yet made a step";
            }
        }
        ASSERT_EQ(history.UndoCount(), position) << what;
        ASSERT_EQ(history.StepCount(), steps.size()) << what;
        // The unsaved-changes marker compares the level with its saved
        // content; the history's clean mark must never claim less than that.
        if (below(15) == 0) {
            state.Saved.Remember(state.Level);
            history.MarkClean();
            savedAt = position;
        }
        ASSERT_EQ(history.IsClean(), savedAt == position) << "after " << what << ", round " << round;
        if (history.IsClean()) {
            ASSERT_FALSE(state.Saved.Differs(state.Level)) << "after " << what << ", round " << round;
        }
    }
    // The run must have exercised the history, not only added to it.
    EXPECT_GT(undos, 20);
    EXPECT_GT(redos, 10);
}

TEST_F(HistoryTest, AGestureOrANestedCommandIsOneStepAndNothingChangedIsNone)
{
    SetMode(EditMode::Landscape);
    Drag("Raise terrain", mapview::LeftButton, {{100, 100}, {110, 104}, {130, 120}, {200, 150}, {300, 300}});
    EXPECT_EQ(history.StepCount(), 1U);
    EXPECT_EQ(history.UndoName(), "Raise terrain");

    // A command that runs others inside its own step is one step, under its name.
    history.Begin("Create the map!");
    history.Begin("Smooth landscape");
    terrain::mnuSmoothLS_Click(state, host);
    EXPECT_FALSE(history.End());
    history.Begin("Make more relief");
    terrain::mnuMakeMoreRelief_Click(state, host);
    EXPECT_FALSE(history.End());
    EXPECT_FALSE(history.CanUndo()) << "no undo while a step is being recorded";
    EXPECT_TRUE(history.End());
    EXPECT_EQ(history.StepCount(), 2U);
    EXPECT_EQ(history.UndoName(), "Create the map!");

    // An alliance click changes its mirror box and two masks: one step, undone whole.
    const level::LevelHeader alliances = state.Level.Header;
    history.Begin("Alliance");
    state.Level.Header.Click(1, 2);
    history.End();
    ASSERT_NE(state.Level.Header.Checked(2, 1), alliances.Checked(2, 1));
    const std::uint64_t revision = state.Level.Header.Revision();
    history.Undo();
    EXPECT_TRUE(state.Level.Header.SameContent(alliances));
    EXPECT_GT(state.Level.Header.Revision(), revision) << "a window showing the boxes must see the undo";
    EXPECT_TRUE(history.CanRedo());

    // Nothing changed: no step, and the step to redo stays.
    const struct {
        const char* name;
        std::function<void()> run;
    } noChange[] = {
        {"an empty pair", [] {}},
        {"a selection", [&] { state.Map.SelectedObject = 3; }},
        {"a change made and taken back",
         [&] {
             std::uint8_t& byte = state.Level.Objects.Record(5).ExtraData[45];
             ++byte;
             --byte;
         }},
        {"a click off the map", [&] { mapview::EditMapAt(state, editor, host, -10, 700, mapview::LeftButton); }},
    };
    for (const auto& c : noChange) {
        history.Begin(c.name);
        c.run();
        EXPECT_FALSE(history.End()) << c.name;
        EXPECT_EQ(history.StepCount(), 3U) << c.name;
        EXPECT_EQ(history.RedoName(), "Alliance") << c.name;
    }

    // A step told to look at the heights alone leaves another change for the
    // next step that looks at it: nothing is lost, and each undoes its own part.
    const level::ObjectRecord slot7 = state.Level.Objects.Record(7);
    const level::HeightMap heights = state.Level.Map;
    history.Begin("Raise terrain", Parts::Heights);
    state.Level.Objects.Record(7).ExtraData[0] ^= 0xFF;
    mapview::EditTerrainAt(state, host, 200, 200, mapview::LeftButton);
    EXPECT_TRUE(history.End());
    EXPECT_TRUE(history.Record("Apply object", Parts::Objects));
    EXPECT_EQ(history.StepCount(), 4U) << "the alliance step to redo is replaced";
    history.Undo();
    EXPECT_EQ(state.Level.Objects.Record(7), slot7);
    EXPECT_NE(state.Level.Map, heights);
    history.Undo();
    EXPECT_EQ(state.Level.Map, heights);

    // Opening another level empties the history, which then counts as saved.
    history.Clear();
    EXPECT_FALSE(history.CanUndo());
    EXPECT_FALSE(history.CanRedo());
    EXPECT_EQ(history.UndoName(), "");
    EXPECT_EQ(history.Bytes(), 0U);
    EXPECT_TRUE(history.IsClean());
}

TEST_F(HistoryTest, TheCleanMarkFollowsUndoAndRedoAndIsLostWhenItsStepIsReplaced)
{
    const auto raise = [this](int px) {
        SetMode(EditMode::Landscape);
        Drag("Raise terrain", mapview::LeftButton, {{px, 40}});
    };
    raise(40);
    EXPECT_FALSE(history.IsClean());
    history.MarkClean(); // saved after one stroke
    raise(80);
    EXPECT_FALSE(history.IsClean());
    history.Undo();
    EXPECT_TRUE(history.IsClean());
    history.Undo();
    EXPECT_FALSE(history.IsClean());
    history.Redo();
    EXPECT_TRUE(history.IsClean());
    // Undo past the saved state, then a new step: the saved state cannot come back.
    history.Undo();
    raise(120);
    EXPECT_FALSE(history.IsClean());
    history.Undo();
    EXPECT_FALSE(history.IsClean());
}

TEST_F(HistoryTest, OldestStepsAreDroppedPastTheMemoryLimit)
{
    SetMode(EditMode::Landscape);
    std::vector<level::HeightMap> maps{state.Level.Map};
    for (int i = 0; i < 40; ++i) {
        Drag("Raise terrain", mapview::LeftButton, {{12 * i + 4, 12 * i + 4}});
        maps.push_back(state.Level.Map);
    }
    const std::size_t all = history.Bytes();
    history.SetByteLimit(all / 4);
    EXPECT_LE(history.Bytes(), all / 4);
    const std::size_t kept = history.StepCount();
    EXPECT_LT(kept, 40U);
    EXPECT_GT(kept, 0U);
    EXPECT_EQ(history.UndoCount(), kept);
    // Every step kept still undoes exactly, down to the oldest kept.
    while (history.Undo()) {
    }
    EXPECT_EQ(state.Level.Map, maps[40 - kept]);
    while (history.Redo()) {
    }
    EXPECT_EQ(state.Level.Map, maps[40]);
}

// A thousand full-map smoothing passes fit the default limit, none dropped:
// the worst pass (every cell of a rough all-land map changes) and a thousand
// passes in a row over a random level.
TEST(HistoryLimitTest, AThousandSmoothingStepsFitTheDefaultLimit)
{
    shell::ProgramState state;
    test::RecordingHost host;
    for (int x = 1; x <= level::HeightMap::Size; ++x) {
        for (int y = 1; y <= level::HeightMap::Size; ++y) {
            state.Level.Map.Heights(x, y) = static_cast<std::int16_t>(200 + (x * 7919 + y * 104729) % 97 * 8);
        }
    }
    History history(state, host);
    history.Begin("Smooth landscape");
    terrain::mnuSmoothLS_Click(state, host);
    ASSERT_TRUE(history.End());
    EXPECT_GT(history.Bytes(), 0U);
    EXPECT_LE(history.Bytes(), History::DefaultByteLimit / 1000) << "one pass over the whole map";

    history.Clear();
    terrain::RandomLevel(state, host).Run(terrain::RandomLevelInputs{}, 7);
    history.Clear();
    std::size_t recorded = 0;
    for (int i = 0; i < 1000; ++i) {
        history.Begin("Smooth landscape");
        terrain::mnuSmoothLS_Click(state, host);
        if (history.End()) {
            ++recorded;
        }
    }
    EXPECT_GT(recorded, 100U);
    EXPECT_EQ(history.StepCount(), recorded) << "steps were dropped";
    EXPECT_LE(history.Bytes(), History::DefaultByteLimit);
}

} // namespace
} // namespace tervale::history
