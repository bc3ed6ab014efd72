/*
 * Checks the catalogue of object kinds in memory and its round trip through objects.ini. The first
 * tests cover the built-in list, the sort order, the search for a record's entry and the two forms
 * of an owner. The CatalogueFileTest cases then write and read files in a temporary folder, with a
 * RecordingProgress that keeps what was reported. They separate three outcomes of reading: values
 * taken as they are, gaps filled with defaults, and damage, which gives the built-in list plus an
 * error and leaves the file alone.
 */
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "TempFolder.h"
#include "TextFiles.h"
#include "level/CatalogueFile.h"
#include "level/ObjectCatalogue.h"
#include "settings/SettingsFile.h"

namespace tervale::level {
namespace {

namespace fs = std::filesystem;
using test::ReadText;
using test::WriteText;

// Keeps each progress call in order, so a test can check both how many steps were reported and
// their values. The lists grow over successive calls until the object is replaced.
class RecordingProgress final : public CatalogueProgress {
public:
    void SetText(const std::string& text) override { texts.push_back(text); }
    void SetRange(int maximum) override { ranges.push_back(maximum); }
    void SetValue(int value) override { values.push_back(value); }

    std::vector<std::string> texts;
    std::vector<int> ranges;
    std::vector<int> values;
};

// The state LoadOrCreateCatalogue should end in when there is no usable file.
// BuildDefaultCatalogue alone gives another order, so tests of unsorted results must not use this.
ObjectCatalogue SortedDefault()
{
    ObjectCatalogue catalogue;
    catalogue.BuildDefaultCatalogue();
    catalogue.SortCatalogue();
    return catalogue;
}

std::vector<std::string> Names(const ObjectCatalogue& catalogue)
{
    std::vector<std::string> names;
    for (const CatalogueEntry& entry : catalogue.Entries()) {
        names.push_back(entry.Name);
    }
    return names;
}

// The catalogue file as the editor used to produce it, one settings write per key.
void WriteKeyByKey(const ObjectCatalogue& catalogue, const fs::path& path)
{
    // The blank before the number is part of the stored value and is expected in the file, as in
    // "NUMOFOBJECTS= 93".
    const auto number = [](int value) { return " " + std::to_string(value); };
    // A failed ASSERT in a helper leaves only the helper; the calling test goes on and then
    // compares an incomplete file.
    ASSERT_TRUE(settings::WriteSetting(path, "Description", "0", CatalogueDescription).ok);
    ASSERT_TRUE(settings::WriteSetting(path, "main", "NumOfObjects", number(catalogue.CatalogueUpperBound())).ok);
    // The upper bound is the last index, not the number of entries, hence the <=. For the built-in
    // catalogue this makes 2 + 94 * 4 = 378 writes.
    for (int n = 0; n <= catalogue.CatalogueUpperBound(); ++n) {
        const CatalogueEntry& entry = catalogue.Entry(n);
        const std::string section = "Object" + std::to_string(n);
        ASSERT_TRUE(settings::WriteSetting(path, section, "Name", entry.Name).ok);
        ASSERT_TRUE(settings::WriteSetting(path, section, "UnitId1", number(entry.UnitId1)).ok);
        ASSERT_TRUE(settings::WriteSetting(path, section, "UnitId2", number(entry.UnitId2)).ok);
        ASSERT_TRUE(settings::WriteSetting(path, section, "UnitPlayer", number(entry.UnitPlayer)).ok);
    }
}

TEST(ObjectCatalogueTest, BuiltInKindsComeInTheirOrder)
{
    ObjectCatalogue catalogue;
    // An empty catalogue has the upper bound -1, so a loop from 0 up to the bound does nothing.
    EXPECT_EQ(catalogue.CatalogueUpperBound(), -1);
    catalogue.BuildDefaultCatalogue();
    // 10 kinds without a tribe come first, then 21 for each of four owners: 10 + 4 * 21 = 94
    // entries, the last at index 93. Blue therefore starts at 10 and Red at 31.
    ASSERT_EQ(catalogue.CatalogueUpperBound(), 93);
    EXPECT_EQ(catalogue.Entry(0), (CatalogueEntry{"Wildman", 1, 1, 4}));
    EXPECT_EQ(catalogue.Entry(9), (CatalogueEntry{"Stone Head", 9, 5, 4}));
    EXPECT_EQ(catalogue.Entry(10), (CatalogueEntry{"Blue Slave", 2, 1, 0}));
    EXPECT_EQ(catalogue.Entry(31), (CatalogueEntry{"Red Slave", 2, 1, 1}));
    EXPECT_EQ(catalogue.Entry(89), (CatalogueEntry{"Green Boat House", 13, 2, 3}));
    EXPECT_EQ(catalogue.Entry(93), (CatalogueEntry{"Green Balloon", 3, 4, 3}));
}

TEST(ObjectCatalogueTest, SortedBuiltInOrder)
{
    // The 21 kinds each owner has, already in sorted order. A name that begins another comes
    // first, as "Boat" does before "Boat House".
    const std::vector<std::string> bases = {
        "Angel of Death", "Balloon",          "Balloon Hut", "Bird",      "Boat",       "Boat House",
        "Fire Warrior",   "Fire Warrior Hut", "Guard Tower", "Large Hut", "Medium Hut", "Priest",
        "Prison",         "Shaman",           "Slave",       "Small Hut", "Spy",        "Spy Center",
        "Temple",         "Warrior",          "Warrior Hut"};
    std::vector<std::string> expected;
    const auto owner = [&](const std::string& prefix) {
        for (const std::string& base : bases) {
            expected.push_back(prefix + base);
        }
    };
    owner("Blue ");
    // "Grass" falls between the owners, since "Gra" sorts before "Gre".
    expected.push_back("Grass");
    owner("Green ");
    owner("Red ");
    for (const char* name : {"Stone Head", "Tree1", "Tree2", "Tree3", "Tree4", "Tree5", "Tree6", "Tulips", "Wildman"}) {
        expected.push_back(name);
    }
    owner("Yellow ");
    EXPECT_EQ(Names(SortedDefault()), expected);
}

TEST(ObjectCatalogueTest, NamesSortByCharacterCode)
{
    // Covers the empty name, a leading blank, upper against lower case, and a byte above 127.
    // Upper case sorts before lower case, and \xE9 comes last because bytes compare as unsigned;
    // as signed values they would come first.
    ObjectCatalogue catalogue;
    for (const char* name :
         {"tree1", "Yellow Warrior Hut", "Blue Balloon Hut", "Blue Balloon", "\xE9t\xE9", "Tree1", " Tree1", ""}) {
        catalogue.AddCatalogueEntry(name, 0, 0, 0);
    }
    catalogue.SortCatalogue();
    EXPECT_EQ(Names(catalogue), (std::vector<std::string>{"", " Tree1", "Blue Balloon", "Blue Balloon Hut", "Tree1",
                                                          "Yellow Warrior Hut", "tree1", "\xE9t\xE9"}));
}

// Entries with equal names end where the exchange procedure (every i against
// every j, exchange when i's name is smaller) puts them.
TEST(ObjectCatalogueTest, SortPlacesEqualNamesAsTheExchangeProcedureDoes)
{
    // The fixed seed and the plain remainder give the same names on every platform, which a
    // standard distribution would not promise.
    std::mt19937 random(2024);
    const char* names[] = {"a", "b", "B", "ab", "", "a ", "Blue Spy", "Blue Spy Center", "\xE9"};
    for (const int count : {0, 1, 2, 3, 7, 40, 300, 1500}) {
        ObjectCatalogue catalogue;
        std::vector<CatalogueEntry> reference;
        for (int n = 0; n < count; ++n) {
            // The running number is split over two bytes so that entries with equal names stay
            // distinguishable: entry 300 gets 300 % 256 = 44 and 300 / 256 = 1. Without it a
            // different order among equals would go unnoticed.
            const CatalogueEntry entry{names[random() % std::size(names)], static_cast<std::uint8_t>(n % 256),
                                       static_cast<std::uint8_t>(n / 256), 0};
            catalogue.AddCatalogueEntry(entry.Name, entry.UnitId1, entry.UnitId2, entry.UnitPlayer);
            reference.push_back(entry);
        }
        // The procedure is not stable, so a stable sort does not replace it: "a" (first), "a"
        // (second), "b" comes out as second "a", first "a", "b", although the input was already in
        // order.
        for (std::size_t i = 0; i < reference.size(); ++i) {
            for (std::size_t j = 0; j < reference.size(); ++j) {
                if (reference[i].Name < reference[j].Name) {
                    std::swap(reference[i], reference[j]);
                }
            }
        }
        catalogue.SortCatalogue();
        EXPECT_EQ(catalogue.Entries(), reference) << count << " entries";
    }
}

TEST(ObjectCatalogueTest, FindMatchesKindAndConvertedOwnerLastEntryWins)
{
    const ObjectCatalogue catalogue = SortedDefault();
    // The entry's owner 4 stands for a record's player 255. Comparing the raw numbers would miss
    // this tree and instead match a record whose player is 4, which must find nothing.
    const std::optional<int> tree =
        catalogue.FindCatalogueEntry(ObjectRecord{.UnitId1 = 1, .UnitId2 = 5, .Player = 255});
    ASSERT_TRUE(tree.has_value());
    EXPECT_EQ(catalogue.Entry(*tree).Name, "Tree1");
    EXPECT_FALSE(catalogue.FindCatalogueEntry(ObjectRecord{.UnitId1 = 1, .UnitId2 = 5, .Player = 4}));
    const std::optional<int> shaman =
        catalogue.FindCatalogueEntry(ObjectRecord{.UnitId1 = 7, .UnitId2 = 1, .Player = 2});
    ASSERT_TRUE(shaman.has_value());
    EXPECT_EQ(catalogue.Entry(*shaman).Name, "Yellow Shaman");

    ObjectCatalogue twice;
    twice.AddCatalogueEntry("First", 3, 2, 1);
    twice.AddCatalogueEntry("Other", 3, 2, 0);
    twice.AddCatalogueEntry("Second", 3, 2, 1);
    // Entries 0 and 2 both match, and the later one is returned.
    EXPECT_EQ(twice.FindCatalogueEntry(ObjectRecord{.UnitId1 = 3, .UnitId2 = 2, .Player = 1}), 2);
    EXPECT_FALSE(ObjectCatalogue().FindCatalogueEntry(ObjectRecord{}));
}

TEST(ObjectCatalogueTest, OwnerFormsConvert)
{
    // Only 4 and 255 are exchanged for each other; other values, even one outside the owners such
    // as 7, pass through in both directions.
    const std::pair<std::uint8_t, std::uint8_t> cases[] = {{0, 0}, {3, 3}, {4, 255}, {7, 7}};
    for (const auto& [listIndex, player] : cases) {
        EXPECT_EQ(ListIndexToPlayer(listIndex), player);
        EXPECT_EQ(PlayerToListIndex(player), listIndex);
    }
}

class CatalogueFileTest : public ::testing::Test {
protected:
    fs::path Ini() const { return temp / "objects.ini"; }

    // Stores the text as objects.ini and reads it into a new catalogue. It expects success and
    // prints the text on failure, so it suits valid files only.
    ObjectCatalogue Read(const std::string& text)
    {
        WriteText(Ini(), text);
        ObjectCatalogue catalogue;
        EXPECT_TRUE(ReadCatalogue(catalogue, Ini(), progress).ok) << text;
        return catalogue;
    }

    test::TempFolder temp;
    RecordingProgress progress;
};

TEST_F(CatalogueFileTest, BuiltInFileBeginsAndEndsAsTheEditorWritesIt)
{
    ASSERT_TRUE(WriteCatalogue(SortedDefault(), Ini(), progress).ok);
    const std::string text = ReadText(Ini());
    // Section and key names are written in upper case while values keep theirs. Lines end in \r\n,
    // and [EOS] closes each section.
    const std::string start = "[SECTION=DESCRIPTION]\r\n"
                              "0=You can change this file. If you delete it, tervale will create a new objects.ini!\r\n"
                              "[EOS]\r\n"
                              "[SECTION=MAIN]\r\n"
                              "NUMOFOBJECTS= 93\r\n"
                              "[EOS]\r\n"
                              "[SECTION=OBJECT0]\r\n"
                              "NAME=Blue Angel of Death\r\n"
                              "UNITID1= 8\r\n"
                              "UNITID2= 1\r\n"
                              "UNITPLAYER= 0\r\n"
                              "[EOS]\r\n"
                              "[SECTION=OBJECT1]\r\n"
                              "NAME=Blue Balloon\r\n";
    const std::string end = "[SECTION=OBJECT93]\r\n"
                            "NAME=Yellow Warrior Hut\r\n"
                            "UNITID1= 7\r\n"
                            "UNITID2= 2\r\n"
                            "UNITPLAYER= 2\r\n"
                            "[EOS]\r\n";
    EXPECT_EQ(text.substr(0, start.size()), start);
    ASSERT_GE(text.size(), end.size());
    // Checking the end as well shows that nothing follows the last section.
    EXPECT_EQ(text.substr(text.size() - end.size()), end);

    EXPECT_EQ(progress.texts, std::vector<std::string>{"Writing objects.ini..."});
    // The range is the last index, and a value is reported for each entry from 0 on, so the final
    // value 93 equals the maximum and the bar ends full.
    EXPECT_EQ(progress.ranges, std::vector<int>{93});
    ASSERT_EQ(progress.values.size(), 94U);
    EXPECT_EQ(progress.values.front(), 0);
    EXPECT_EQ(progress.values.back(), 93);
}

// The one-pass writer gives the bytes of the single settings writes: the 378
// of the built-in catalogue into a missing file, and a smaller catalogue merged
// into a file the user wrote.
TEST_F(CatalogueFileTest, OnePassWriteEqualsKeyByKeyWrites)
{
    const ObjectCatalogue builtIn = SortedDefault();
    ObjectCatalogue small;
    // Takes entries 0, 10 and so on up to 80, nine in all, so the new upper bound is 8.
    for (int n = 0; n < 9; ++n) {
        const CatalogueEntry& entry = builtIn.Entry(n * 10);
        small.AddCatalogueEntry(entry.Name, entry.UnitId1, entry.UnitId2, entry.UnitPlayer);
    }
    // What a user may have left in the file: plain \n line ends, a key of his own, keys in another
    // order, a section name in lower case, and an object beyond the new upper bound. The expected
    // result is not spelled out but taken from the single writes.
    const std::string handWritten = "[SECTION=MAIN]\nNUMOFOBJECTS=120\nNOTE=mine\n[EOS]\n"
                                    "[SECTION=OBJECT5]\nUNITID2= 9\nNAME=Old\n[EOS]\n"
                                    "[SECTION=object7]\nNAME=lower\n[EOS]\n"
                                    "[SECTION=OBJECT100]\nNAME=Beyond\n[EOS]\n";
    const struct {
        const char* what;
        ObjectCatalogue catalogue;
        std::string before;
    } cases[] = {{"built-in into a new file", builtIn, ""}, {"merged into a user's file", small, handWritten}};
    for (const auto& c : cases) {
        const fs::path keyByKey = temp / "key-by-key.ini";
        const fs::path onePass = temp / "one-pass.ini";
        // The first case must start with no file at all, so an empty text is not written out as an
        // empty file.
        if (!c.before.empty()) {
            WriteText(keyByKey, c.before);
            WriteText(onePass, c.before);
        }
        WriteKeyByKey(c.catalogue, keyByKey);
        ASSERT_TRUE(WriteCatalogue(c.catalogue, onePass, progress).ok);
        EXPECT_EQ(ReadText(onePass), ReadText(keyByKey)) << c.what;
        // Both files go before the next case, which would otherwise merge into the earlier result.
        fs::remove(keyByKey);
        fs::remove(onePass);
    }
}

TEST_F(CatalogueFileTest, WrittenCatalogueReadsBackTheSame)
{
    const ObjectCatalogue written = SortedDefault();
    ASSERT_TRUE(WriteCatalogue(written, Ini(), progress).ok);
    // Writing has already reported its own steps, so the record starts again and holds only those
    // of reading.
    progress = RecordingProgress();
    ObjectCatalogue read;
    // This entry must be gone afterwards: reading replaces the contents and does not add to them.
    read.AddCatalogueEntry("replaced", 1, 1, 1);
    ASSERT_TRUE(ReadCatalogue(read, Ini(), progress).ok);
    EXPECT_EQ(read.Entries(), written.Entries());
    EXPECT_EQ(progress.texts, std::vector<std::string>{"Reading objects.ini..."});
    EXPECT_EQ(progress.ranges, std::vector<int>{93});
    EXPECT_EQ(progress.values.size(), 94U);
}

TEST_F(CatalogueFileTest, ReadingTakesLeadingNumbersRoundedHalvesToEvenAndDefaults)
{
    // More sections than most cases ask for, so the result shows where reading stops. Only OBJECT0
    // has a number; the numbers left out read as 0.
    const std::string sixSections = "[SECTION=OBJECT0]\r\nNAME=Zero\r\nUNITID1= 1\r\n[EOS]\r\n"
                                    "[SECTION=OBJECT1]\r\nNAME=One\r\n[EOS]\r\n"
                                    "[SECTION=OBJECT2]\r\nNAME=Two\r\n[EOS]\r\n"
                                    "[SECTION=OBJECT3]\r\nNAME=Three\r\n[EOS]\r\n"
                                    "[SECTION=OBJECT4]\r\nNAME=Four\r\n[EOS]\r\n"
                                    "[SECTION=OBJECT5]\r\nNAME=Five\r\n[EOS]\r\n";
    // NUMOFOBJECTS is the last index, so 2 gives three entries. 2.5 rounds to 2 and "3.5 objects"
    // to 4, which gives five. An empty file counts as index 0 and yields a single UNKNOWN entry.
    // An empty name also becomes UNKNOWN, a number that is only letters becomes 0, and -0.4 is
    // accepted because it rounds to 0.
    const struct {
        std::string text;
        std::vector<CatalogueEntry> entries;
    } cases[] = {
        {"", {{"UNKNOWN", 0, 0, 0}}},
        {"[SECTION=MAIN]\r\nNUMOFOBJECTS= 2\r\n[EOS]\r\n" + sixSections,
         {{"Zero", 1, 0, 0}, {"One", 0, 0, 0}, {"Two", 0, 0, 0}}},
        {"[SECTION=MAIN]\r\nNUMOFOBJECTS= 2.5\r\n[EOS]\r\n" + sixSections,
         {{"Zero", 1, 0, 0}, {"One", 0, 0, 0}, {"Two", 0, 0, 0}}},
        {"[SECTION=MAIN]\r\nNUMOFOBJECTS=3.5 objects\r\n[EOS]\r\n" + sixSections,
         {{"Zero", 1, 0, 0}, {"One", 0, 0, 0}, {"Two", 0, 0, 0}, {"Three", 0, 0, 0}, {"Four", 0, 0, 0}}},
        {"[SECTION=MAIN]\nNUMOFOBJECTS=1\n[EOS]\n[SECTION=OBJECT1]\nNAME=\nUNITID1=  "
         "7.5\nUNITID2=x\nUNITPLAYER=4\n[EOS]\n",
         {{"UNKNOWN", 0, 0, 0}, {"UNKNOWN", 8, 0, 4}}},
        {"[SECTION=MAIN]\r\nNUMOFOBJECTS=0\r\n[EOS]\r\n[SECTION=OBJECT0]\r\nUNITID1=6.5\r\nUNITID2=-0.4\r\n[EOS]\r\n",
         {{"UNKNOWN", 6, 0, 0}}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Read(c.text).Entries(), c.entries) << c.text;
    }
}

TEST_F(CatalogueFileTest, DamagedFileGivesTheBuiltInCatalogueAndStaysAsItIs)
{
    // Each text holds one value outside its range, and names is the part of the message that
    // points to it. 2147483648 and 1e300 do not even fit an int, so the range has to be checked
    // before converting. 255.5 rounds to 256, one more than a byte holds. For an object the
    // message also names the section, as the same key occurs in many.
    const struct {
        std::string text;
        std::string names;
    } cases[] = {
        {"[SECTION=MAIN]\r\nNUMOFOBJECTS= 32768\r\n[EOS]\r\n", "NUMOFOBJECTS= 32768"},
        {"[SECTION=MAIN]\r\nNUMOFOBJECTS=2147483648\r\n[EOS]\r\n", "NUMOFOBJECTS=2147483648"},
        {"[SECTION=MAIN]\r\nNUMOFOBJECTS=1e300\r\n[EOS]\r\n", "NUMOFOBJECTS=1e300"},
        {"[SECTION=MAIN]\r\nNUMOFOBJECTS=-1\r\n[EOS]\r\n", "NUMOFOBJECTS=-1"},
        {"[SECTION=MAIN]\r\nNUMOFOBJECTS=1\r\n[EOS]\r\n[SECTION=OBJECT1]\r\nUNITID2= 255.5\r\n[EOS]\r\n",
         "[SECTION=OBJECT1] UNITID2= 255.5"},
        {"[SECTION=OBJECT0]\r\nUNITPLAYER=-1\r\n[EOS]\r\n", "UNITPLAYER=-1"},
    };
    // Deliberately not sorted: ReadCatalogue falls back to the list in its built-in order, and
    // sorting is left to LoadOrCreateCatalogue.
    ObjectCatalogue builtIn;
    builtIn.BuildDefaultCatalogue();
    for (const auto& c : cases) {
        WriteText(Ini(), c.text);
        ObjectCatalogue catalogue;
        const settings::SettingsResult result = ReadCatalogue(catalogue, Ini(), progress);
        EXPECT_FALSE(result.ok) << c.text;
        EXPECT_NE(result.error.find("damaged"), std::string::npos) << result.error;
        EXPECT_NE(result.error.find(c.names), std::string::npos) << result.error;
        EXPECT_EQ(catalogue.Entries(), builtIn.Entries()) << c.text;
        // The file is not replaced, so the user can still repair his edits.
        EXPECT_EQ(ReadText(Ini()), c.text);
    }
}

TEST_F(CatalogueFileTest, StartUpReadsAnExistingFileAndCreatesAMissingOne)
{
    ObjectCatalogue catalogue;
    // With no file present, the first call both fills the catalogue and writes the file.
    ASSERT_TRUE(LoadOrCreateCatalogue(catalogue, Ini(), progress).ok);
    EXPECT_EQ(catalogue.Entries(), SortedDefault().Entries());
    const std::string created = ReadText(Ini());
    EXPECT_NE(created.find("NAME=Yellow Warrior Hut"), std::string::npos);

    // A hand-edited file under another case of its name is read and sorted, not replaced.
    fs::remove(Ini());
    WriteText(temp / "Objects.INI",
              "[SECTION=MAIN]\r\nNUMOFOBJECTS= 1\r\n[EOS]\r\n"
              "[SECTION=OBJECT0]\r\nNAME=tree1\r\nUNITID1= 1\r\nUNITID2= 5\r\nUNITPLAYER= 4\r\n[EOS]\r\n"
              "[SECTION=OBJECT1]\r\nNAME=Yellow Warrior Hut\r\n[EOS]\r\n");
    ASSERT_TRUE(LoadOrCreateCatalogue(catalogue, Ini(), progress).ok);
    // The file lists tree1 first, so this order shows that the entries were sorted after reading.
    EXPECT_EQ(Names(catalogue), (std::vector<std::string>{"Yellow Warrior Hut", "tree1"}));
    // No second objects.ini was made beside Objects.INI.
    EXPECT_FALSE(fs::exists(Ini()));

    // A damaged file: the built-in kinds for this run, the file untouched.
    WriteText(temp / "Objects.INI", "[SECTION=MAIN]\r\nNUMOFOBJECTS= 99999\r\n[EOS]\r\n");
    // The call reports failure and still leaves a usable catalogue, sorted here, so a caller can
    // show the error and carry on.
    EXPECT_FALSE(LoadOrCreateCatalogue(catalogue, Ini(), progress).ok);
    EXPECT_EQ(catalogue.Entries(), SortedDefault().Entries());
    EXPECT_EQ(ReadText(temp / "Objects.INI"), "[SECTION=MAIN]\r\nNUMOFOBJECTS= 99999\r\n[EOS]\r\n");
}

TEST_F(CatalogueFileTest, FailedWriteIsReported)
{
    // The folder "missing" does not exist and is not created by the write, so the write has to
    // fail.
    const settings::SettingsResult result = WriteCatalogue(SortedDefault(), temp / "missing" / "objects.ini", progress);
    EXPECT_FALSE(result.ok);
    EXPECT_NE(result.error.find("objects.ini"), std::string::npos) << result.error;

    ObjectCatalogue badName;
    // A line break in a name would split its line in the file, so the name is refused before any
    // file is made.
    badName.AddCatalogueEntry("two\nlines", 1, 1, 1);
    EXPECT_FALSE(WriteCatalogue(badName, Ini(), progress).ok);
    EXPECT_FALSE(fs::exists(Ini()));
}

} // namespace
} // namespace tervale::level
