/*
 * Checks the random level generator from its input texts to the saved files. Growth is compared
 * with a plain second implementation fed from an equally seeded random source; other tests script
 * the first few draws and follow them by hand. Whole runs are checked through status texts,
 * through checksums of saved pairs, and by stopping them at several phases and comparing the saved
 * bytes. Most tests of the generator use a LevelSession, whose redraws paint a picture and are
 * handed the same random source as the generator, so redraws are part of what is tested.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "LevelBytes.h"
#include "LevelSession.h"
#include "TempFolder.h"
#include "terrain/LandscapeFilters.h"
#include "terrain/RandomLevel.h"

namespace tervale::terrain {
namespace {

using level::HeightMap;

// Switches every optional phase off, so that a test turns on just what it needs and the other
// phases neither draw numbers nor report a status.
RandomLevelInputs NoCounts()
{
    RandomLevelInputs inputs;
    inputs.Islands = inputs.Lands = inputs.Forests = inputs.WildMen = 0;
    inputs.Filters = 0;
    inputs.PlaceShamen = false;
    return inputs;
}

std::vector<int> AllHeights(const HeightMap& map)
{
    return {map.Cells().begin(), map.Cells().end()};
}

TEST(RandomLevelInputTest, CountsAndNumbersReadAsTheWindowDoes)
{
    // Halves round to the even neighbour, so 2.5 gives 2 and 3.5 gives 4. Text after a leading
    // number is ignored, text without one counts as 0, and 1e12 is held at the largest 32-bit int.
    const std::pair<const char*, int> counts[] = {{"15", 15}, {"2.5", 2}, {"3.5", 4}, {"  7 groups", 7},
                                                  {"abc", 0}, {"", 0},    {"-2", -2}, {"1e12", 2147483647}};
    for (const auto& [text, count] : counts) {
        EXPECT_EQ(CountFromText(text), count) << text;
    }
    // The filter count keeps its fraction, unlike the other counts, and status texts print it as
    // it is.
    EXPECT_EQ(FilterCountFromText("2.5"), 2.5);
    EXPECT_EQ(StatusNumber(3), "3");
    EXPECT_EQ(StatusNumber(2.5), "2.5");
    EXPECT_EQ(StatusNumber(0.1), "0.1");
}

TEST(RandomLevelInputTest, TheSeedBoxTakesDigitsOfA64BitNumberOrNothing)
{
    // A blank box is valid but has no seed, so Valid, not Seed, tells it from a bad entry. The
    // largest accepted value is 2^64 - 1; one more overflows and is refused, as is any sign.
    const struct {
        const char* text;
        bool valid;
        std::optional<std::uint64_t> seed;
    } cases[] = {
        {"", true, std::nullopt},
        {"   ", true, std::nullopt},
        {"0", true, 0},
        {" 123456789 ", true, 123456789},
        {"18446744073709551615", true, 18446744073709551615ULL},
        {"18446744073709551616", false, std::nullopt},
        {"-5", false, std::nullopt},
        {"+5", false, std::nullopt},
        {"12ab", false, std::nullopt},
        {"1 2", false, std::nullopt},
    };
    for (const auto& c : cases) {
        const SeedText read = ReadSeedText(c.text);
        EXPECT_EQ(read.Valid, c.valid) << '"' << c.text << '"';
        EXPECT_EQ(read.Seed, c.seed) << '"' << c.text << '"';
    }
}

// The growth of islands and low-lands as the rules state them, one entry and
// one step at a time, with every membership test a search of the list.
std::vector<Landmass> GrowByTheRules(HeightMap& map, shell::RandomSource& random, int islands, int lands)
{
    std::vector<Landmass> landmasses;
    using Cells = std::vector<std::pair<int, int>>;
    for (int i = 0; i < islands; ++i) {
        // x is drawn first and y in a statement of its own. The order matters, because the draws
        // must match the generator's one for one.
        Cells cells{{random.NextInt(128) + 1, 0}};
        cells[0].second = random.NextInt(128) + 1;
        for (int step = 0; step < 150; ++step) {
            // The count is taken before the step, so cells that bud during it are first raised in
            // the next step.
            const std::size_t n = cells.size();
            for (std::size_t k = 0; k < n; ++k) {
                // The pair is copied, not referenced, because adding a bud may move the vector's
                // storage.
                const auto [x, y] = cells[k];
                std::int16_t& h = map.Heights(x, y);
                // The ceiling is applied before the rise: 300 becomes 301, 512 becomes 513, and
                // old land at 1000 drops to 513.
                h = static_cast<std::int16_t>(std::min<int>(h, 512) + 1);
                if (random.NextInt(15) == 0) {
                    // Drawn on its own line because C++ does not fix the order in which function
                    // arguments are evaluated. The offset is -3..3 each way.
                    const int budX = WrappedCoord(x + random.NextInt(7) - 3);
                    // Buds are not checked for duplicates: a cell listed twice rises twice in a
                    // step and counts twice in the landmass size.
                    cells.emplace_back(budX, WrappedCoord(y + random.NextInt(7) - 3));
                }
            }
        }
        landmasses.push_back({static_cast<double>(cells[0].first), static_cast<double>(cells[0].second),
                              static_cast<std::int32_t>(cells.size())});
    }
    for (int i = 0; i < lands; ++i) {
        Cells cells{{random.NextInt(128) + 1, 0}};
        cells[0].second = random.NextInt(128) + 1;
        // The base may lie above the limit of 720 used below, so a cell that starts at 1013 falls
        // to 720 in its first step.
        const auto base = static_cast<std::int16_t>(random.NextInt(1024));
        map.Heights(cells[0].first, cells[0].second) = base;
        for (int step = 0; step < 400; ++step) {
            const std::size_t n = cells.size();
            for (std::size_t k = 0; k < n; ++k) {
                const auto [x, y] = cells[k];
                std::int16_t& h = map.Heights(x, y);
                h = static_cast<std::int16_t>(std::clamp(h + random.NextInt(3) - 1, 0, 720));
                if (random.NextInt(15) == 0) {
                    const int budX = WrappedCoord(x + random.NextInt(3) - 1);
                    const std::pair<int, int> bud{budX, WrappedCoord(y + random.NextInt(3) - 1)};
                    // A low-land lists a cell once. The draws for a rejected bud are used up all
                    // the same, and an accepted bud replaces whatever height was there with the
                    // base.
                    if (std::find(cells.begin(), cells.end(), bud) == cells.end()) {
                        cells.push_back(bud);
                        map.Heights(bud.first, bud.second) = base;
                    }
                }
            }
        }
        landmasses.push_back({static_cast<double>(cells[0].first), static_cast<double>(cells[0].second),
                              static_cast<std::int32_t>(cells.size())});
    }
    return landmasses;
}

TEST(RandomLevelGrowthTest, IslandsAndLowLandsGrowExactlyByTheRules)
{
    for (const std::uint64_t seed : {1U, 2024U}) {
        shell::ProgramState state;
        for (int x = 1; x <= 128; ++x) { // old terrain on both sides of the island ceiling of 512
            for (int y = 1; y <= 128; ++y) {
                state.Level.Map.Heights(x, y) = static_cast<std::int16_t>((x * 13 + y * 7) % 1025);
            }
        }
        // Copied before anything grows, so both implementations start from the same terrain.
        HeightMap expected = state.Level.Map;
        shell::RandomSource reference(seed);
        const std::vector<Landmass> expectedLandmasses = GrowByTheRules(expected, reference, 3, 3);

        test::RecordingHost host;
        state.Random.Seed(seed);
        RandomLevel generator(state, host);
        generator.CreateIslands(3);
        generator.CreateLowLands(3);
        EXPECT_EQ(generator.Landmasses(), expectedLandmasses);
        EXPECT_EQ(AllHeights(state.Level.Map), AllHeights(expected));
        // Equal heights alone could hide an extra draw at the end. The same draw count and the
        // same next number show that both sources stand at the same place.
        EXPECT_EQ(state.Random.DrawCount(), reference.DrawCount());
        EXPECT_EQ(state.Random.Next(), reference.Next());
    }
}

// Wraps a session with short names for the parts the tests look at. Run drops the generator's
// result, so tests that care whether a run finished call the generator themselves.
class RandomLevelTest : public ::testing::Test {
protected:
    std::int16_t& H(int x, int y) { return session.state.Level.Map.Heights(x, y); }
    level::ObjectTable& Objects() { return session.state.Level.Objects; }
    std::vector<std::string>& Statuses() { return session.host.statusTexts; }
    void Run(const RandomLevelInputs& inputs, std::uint64_t seed = 11)
    {
        RandomLevel(session.state, session.host).Run(inputs, seed);
    }

    test::LevelSession session;
};

TEST_F(RandomLevelTest, NothingToMakeLeavesAFlatEmptyLevel)
{
    // Old land and an old object are put in first, to show that a run removes both even when it
    // has nothing to build.
    session.state.Level.Map.Fill(400);
    Objects().Record(5) = {.UnitId1 = 1, .UnitId2 = 5, .Player = 255, .PosY = 9, .PosX = 9};
    Run(NoCounts());
    EXPECT_EQ(AllHeights(session.state.Level.Map), std::vector<int>(HeightMap::CellCount, 0));
    EXPECT_EQ(Objects().FirstFreeSlot(), 1);
    EXPECT_TRUE(Objects().Record(5).IsFree());
    EXPECT_EQ(Statuses(), std::vector<std::string>{"Phase 1: Delete Old Map"});
    EXPECT_TRUE(session.host.messages.empty());
}

TEST_F(RandomLevelTest, StatusTextsCountEachStepOfEachPhase)
{
    RandomLevelInputs inputs = NoCounts();
    inputs.Islands = 2;
    inputs.Lands = 1;
    // The fraction shows in the text but adds no pass: passes 1 and 2 lie within 2.5 and a third
    // would not.
    inputs.Filters = 2.5;
    inputs.Forests = 1;
    inputs.WildMen = 2;
    Run(inputs);
    const std::vector<std::string> expected{"Phase 1: Delete Old Map",
                                            "Phase 2: Creating Island: 1/2",
                                            "Phase 2: Creating Island: 2/2",
                                            "Phase 3: Creating Land 1/1",
                                            "Phase 4: Filtering... (1/2.5)",
                                            "Phase 4: Filtering... (2/2.5)",
                                            "Phase 5: Planting Forests... (1/1)",
                                            "Phase 6: Placing Wildmen... (1/2)",
                                            "Phase 6: Placing Wildmen... (2/2)"};
    EXPECT_EQ(Statuses(), expected);
}

TEST_F(RandomLevelTest, LandmassesAreListedIslandsFirstWithTheirSeedCells)
{
    RandomLevel generator(session.state, session.host);
    generator.DeleteOldMap(true);
    // A seed coordinate is Int(draw × 128) + 1, so 0.5 gives 65 and 0.25 gives 33. The script
    // covers just the first draws of a growth that needs many more.
    session.state.Random.Script({0.5F, 0.25F}); // the first island's seed: (65, 33)
    generator.CreateIslands(3);
    session.state.Random.Script({0.75F, 0.125F, 0.5F}); // the first low-land's seed (97, 17), base 512
    generator.CreateLowLands(2);
    const std::vector<Landmass>& landmasses = generator.Landmasses();
    ASSERT_EQ(landmasses.size(), 5U);
    EXPECT_EQ(landmasses[0].CentreX, 65);
    EXPECT_EQ(landmasses[0].CentreY, 33);
    // Index 3 is the first low-land, because the three islands were added to the list before it.
    EXPECT_EQ(landmasses[3].CentreX, 97);
    EXPECT_EQ(landmasses[3].CentreY, 17);
    for (const Landmass& landmass : landmasses) {
        EXPECT_GE(landmass.Size, 1);
    }
    // A step adds about one entry for every 15, and (16 / 15)^150 is about 16,000. The bound of
    // 100 is kept far below that, since sizes vary widely.
    EXPECT_GT(landmasses[0].Size, 100); // an island lists about 16,000 cells on average
}

TEST_F(RandomLevelTest, IslandsRiseTo513AtMostOnTopOfWhatIsThere)
{
    RandomLevel generator(session.state, session.host);
    session.state.Level.Map.Fill(1000);
    // With true the old heights are wiped, so no cell can still be at 1000. With false, further
    // down, they stay, and the island grows on top of the 300.
    generator.DeleteOldMap(true);
    generator.CreateIslands(4);
    const std::vector<int> wiped = AllHeights(session.state.Level.Map);
    EXPECT_LE(*std::max_element(wiped.begin(), wiped.end()), 513);
    // The seed cell is on the list from the start and rises in all 150 steps, so from 0 it reaches
    // at least 150.
    EXPECT_GE(*std::max_element(wiped.begin(), wiped.end()), 150); // a seed cell rises once per step

    session.state.Level.Map.Fill(300);
    generator.DeleteOldMap(false);
    generator.CreateIslands(1);
    const std::vector<int> kept = AllHeights(session.state.Level.Map);
    EXPECT_EQ(*std::min_element(kept.begin(), kept.end()), 300);
    EXPECT_GT(*std::max_element(kept.begin(), kept.end()), 300);
}

TEST_F(RandomLevelTest, LowLandCellsStayAt720OrKeepTheirLastBaseHeight)
{
    RandomLevel generator(session.state, session.host);
    generator.DeleteOldMap(true);
    session.state.Random.Script({0.5F, 0.5F, 0.99F}); // base Int(0.99 × 1024) = 1013
    generator.CreateLowLands(1);
    int stepped = 0;
    int unstepped = 0;
    for (const int h : AllHeights(session.state.Level.Map)) {
        // A stepped cell is held within 0..720, so 1013 can remain only on a cell that was added
        // and never stepped.
        ASSERT_TRUE((h >= 0 && h <= 720) || h == 1013) << h;
        // Zero is left out of this count because cells the low-land never reached are 0 as well.
        stepped += h > 0 && h <= 720 ? 1 : 0;
        unstepped += h == 1013 ? 1 : 0;
    }
    EXPECT_GT(stepped, 0);
    // The buds of one step are about a sixteenth of the list, so a quarter leaves plenty of room.
    EXPECT_LT(unstepped, generator.Landmasses().at(0).Size / 4); // only buds of the last step
}

TEST_F(RandomLevelTest, AnIslandAtTheRightEdgeBudsAcrossIt)
{
    RandomLevel generator(session.state, session.host);
    // Seed (128, 65); in the first step it buds at once, 3 cells right and 0 down.
    session.state.Random.Script({0.999F, 0.5F, 0.0F, 0.99F, 0.5F});
    generator.CreateIslands(1);
    EXPECT_GE(H(3, 65), 149); // raised in every step after the first
}

TEST_F(RandomLevelTest, AnAllWaterLevelWithGroupsToPlaceEnds)
{
    RandomLevelInputs inputs = NoCounts();
    inputs.Forests = 15;
    inputs.WildMen = 15;
    inputs.PlaceShamen = true;
    Run(inputs);
    // Groups that find no land place nothing, and the run goes on to the shamans. There the first
    // failure ends the phase with a single message instead of one for each player.
    EXPECT_EQ(Objects().FirstFreeSlot(), 1);
    EXPECT_EQ(Statuses().back(), "Phase 7: Placing Shamans... (1/4)");
    ASSERT_EQ(session.host.messages.size(), 1U);
    EXPECT_EQ(session.host.messages[0].text, NoLandForShamanMessage);
}

TEST_F(RandomLevelTest, AGroupOnASingleLandCellGathersThere)
{
    H(127, 127) = 5; // the walk must come back through the wrap and the limit of 127
    PlantForests(session.state.Level, session.state.Random, session.host, 1);
    int trees = 0;
    for (const level::ObjectRecord& record : Objects()) {
        if (!record.IsFree()) {
            ++trees;
            // Trees have to stand on land, so the whole group shares one position, twice the cell
            // number: 2 × 127 = 254.
            EXPECT_EQ(record.PosX, 254);
            EXPECT_EQ(record.PosY, 254);
            EXPECT_GE(record.UnitId1, 1);
            EXPECT_LE(record.UnitId1, 6);
            EXPECT_EQ(record.UnitId2, 5);
            EXPECT_EQ(record.Player, 255);
        }
    }
    EXPECT_GE(trees, 2);
    EXPECT_LE(trees, 9);
}

TEST_F(RandomLevelTest, TheSameSeedMakesTheSameLevel)
{
    RandomLevelInputs inputs = NoCounts();
    inputs.Islands = 2;
    inputs.Lands = 3;
    inputs.Filters = 1;
    inputs.Forests = 3;
    inputs.WildMen = 3;
    inputs.PlaceShamen = true;
    Run(inputs, 99);

    test::LevelSession other;
    other.state.Random.Next(); // an earlier draw does not matter: the run seeds first
    RandomLevel(other.state, other.host).Run(inputs, 99);
    EXPECT_EQ(AllHeights(session.state.Level.Map), AllHeights(other.state.Level.Map));
    EXPECT_TRUE(std::equal(Objects().begin(), Objects().end(), other.state.Level.Objects.begin()));
    // The pictures are compared too, so the painting must repeat as exactly as the level does.
    EXPECT_EQ(session.image.Pixels(), other.image.Pixels());
    EXPECT_GT(Objects().FirstFreeSlot(), 1);
}

// FNV-1a over a saved pair, .DAT then .HDR.
std::uint64_t PairChecksum(const test::TempFolder& folder, const std::string& name)
{
    // One hash runs on through both files, so the order of the extensions is part of the result.
    // The product wraps at 64 bits, as FNV-1a expects.
    std::uint64_t hash = 14695981039346656037ULL;
    for (const char* extension : {".DAT", ".HDR"}) {
        for (const std::uint8_t byte : test::ReadBytes(folder / (name + extension))) {
            hash = (hash ^ byte) * 1099511628211ULL;
        }
    }
    return hash;
}

// Levels made with fixed seeds, kept as checksums of their saved pairs: a
// change anywhere in the generator's draws, phases or redraws shows here.
TEST(RandomLevelPinnedTest, FixedSeedsStillMakeTheLevelsTheyAlwaysMade)
{
    // Small counts, a fractional filter count and two of the four players take the run through
    // settings that the defaults do not cover.
    RandomLevelInputs small = NoCounts();
    small.Islands = 3;
    small.Lands = 2;
    small.Filters = 2.5;
    small.Forests = 4;
    small.WildMen = 3;
    small.PlaceShamen = true;
    small.Players = {true, false, false, true};
    const struct {
        const char* name;
        RandomLevelInputs inputs;
        std::uint64_t seed;
        std::uint64_t checksum;
    } cases[] = {
        {"defaults", RandomLevelInputs{}, 2024, 0xbde8bdfb7758dc7cULL},
        {"small", small, 7, 0xaf6e7dbdf2a210c3ULL},
    };
    test::TempFolder folder;
    for (const auto& c : cases) {
        // An empty level as the editor shows it, drawn once, as tervale-cli
        // generate starts a new pair.
        test::LevelSession session;
        // The run's redraws use the colour cache and are handed the random source, so the cache is
        // brought to a known state before the run.
        session.state.Map.Cache.InvalidateAll();
        session.host.RedrawMap();
        ASSERT_TRUE(RandomLevel(session.state, session.host).Run(c.inputs, c.seed));
        ASSERT_TRUE(session.Save((folder / c.name).string()).ok);
        EXPECT_EQ(PairChecksum(folder, c.name), c.checksum) << c.name;
    }
}

TEST(RandomLevelInputTest, OnlyCountsFarAboveTheDefaultsMakeALongRun)
{
    EXPECT_FALSE(IsLongRun(RandomLevelInputs{}));
    int RandomLevelInputs::*const counts[] = {&RandomLevelInputs::Islands, &RandomLevelInputs::Lands,
                                              &RandomLevelInputs::Forests, &RandomLevelInputs::WildMen};
    // Each count is tried alone against the defaults. The limit itself is still a normal run; one
    // more makes it long.
    for (int RandomLevelInputs::*count : counts) {
        RandomLevelInputs inputs;
        inputs.*count = LongRunCount;
        EXPECT_FALSE(IsLongRun(inputs));
        inputs.*count = LongRunCount + 1;
        EXPECT_TRUE(IsLongRun(inputs));
    }
    EXPECT_EQ(RunSummary(RandomLevelInputs{}),
              "Created a random map: 15 islands, 15 low-lands, 5 land filters, 15 forests, 15 wildmen-groups");
}

TEST_F(RandomLevelTest, AStoppedRunPutsThePairBackByteForByte)
{
    test::TempFolder folder;
    const std::string path = (folder / "levl").string();
    test::WriteBytes(folder / "levl.DAT", test::SampleDat());
    test::WriteBytes(folder / "levl.HDR", test::SampleHdr());
    ASSERT_TRUE(session.Load(path).ok);
    // The comparison must start from bytes that the writer itself produced, so that later
    // differences come from the run and not from saving a loaded pair.
    ASSERT_TRUE(session.Save(path).ok); // the pair as the editor writes it
    const std::vector<std::uint8_t> dat = test::ReadBytes(folder / "levl.DAT");
    const std::vector<std::uint8_t> hdr = test::ReadBytes(folder / "levl.HDR");
    session.state.Map.SelectedObject = 2;

    test::RecordingHost& host = session.host;
    const auto phaseReached = [&host](const char* phase) {
        // The stop condition looks at the latest status text, so the run is broken off at the
        // first stop check after that text appears.
        return [&host, phase] { return !host.statusTexts.empty() && host.statusTexts.back().starts_with(phase); };
    };
    const auto afterWaits = [&host](int waits) { return [&host, waits] { return host.doEventsCount >= waits; }; };
    const struct {
        const char* when;
        std::function<bool()> stop;
    } cases[] = {
        {"at once", afterWaits(1)},
        {"among the islands", phaseReached("Phase 2: Creating Island: 7/")},
        {"among the low-lands", phaseReached("Phase 3: Creating Land 15/")},
        {"while filtering", phaseReached("Phase 4")},
        {"after the forests", phaseReached("Phase 5")},
        {"after the wild men", phaseReached("Phase 6")},
    };
    // The cases share one session, so each run starts from what the stopped run before it put
    // back. A part that was not restored would also show in the cases after it.
    for (const auto& c : cases) {
        // Both records are reset before the run; a wait count left from the case before would
        // fulfil the first condition too early.
        host.doEventsCount = 0;
        host.statusTexts.clear();
        host.stopWhen = c.stop;
        EXPECT_FALSE(RandomLevel(session.state, host).Run(RandomLevelInputs{}, 5)) << c.when;
        EXPECT_EQ(host.statusTexts.back(), "Stopped: the level is as it was before the random map was started");
        EXPECT_EQ(session.state.Map.SelectedObject, 2) << c.when;
        // Saving and comparing files covers heights, objects and the carried-over bytes together.
        // The selection is not compared that way, so it has its own check above.
        ASSERT_TRUE(session.Save(path).ok);
        EXPECT_EQ(test::ReadBytes(folder / "levl.DAT"), dat) << "stopped " << c.when;
        EXPECT_EQ(test::ReadBytes(folder / "levl.HDR"), hdr) << "stopped " << c.when;
    }

    // Not stopped, the same run makes a new level.
    host.stopWhen = {};
    // Uses the same inputs and seed as the stopped runs, which shows that they had a different
    // level to make and that the equal files above were the result of restoring.
    EXPECT_TRUE(RandomLevel(session.state, host).Run(RandomLevelInputs{}, 5));
    ASSERT_TRUE(session.Save(path).ok);
    EXPECT_NE(test::ReadBytes(folder / "levl.DAT"), dat);
}

} // namespace
} // namespace tervale::terrain
