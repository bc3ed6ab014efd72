/*
 * Checks reading and writing of the settings file, a text of [SECTION=...] headers, KEY=value
 * lines and [EOS] marks. ReadSetting and WriteSetting work on a path and upper-case the names they
 * are given, while SettingsReader and SettingsFile are also tested directly on text. A write
 * parses the whole file, sets one value and rebuilds the text, so a file it cannot take apart must
 * be refused and left as it was. Reading is more lenient than writing, and the two follow
 * different rules for matching keys. The last tests cover the file helpers beneath them.
 */
#include <gtest/gtest.h>

#include <iterator>
#include <string>

#include "TempFolder.h"
#include "TextFiles.h"
#include "files/TextFile.h"
#include "settings/SettingsFile.h"
#include "settings/SettingsReader.h"

namespace tervale::settings {
namespace {

namespace fs = std::filesystem;
using test::ReadText;
using test::WriteText;

// Counts what lies directly in the folder, so a test can tell that a write left nothing beside the
// settings file. A default-constructed iterator marks the end.
std::ptrdiff_t EntryCount(const fs::path& folder)
{
    return std::distance(fs::directory_iterator(folder), fs::directory_iterator());
}

// Each test gets a temporary folder of its own. Cfg() only names a file in it; nothing exists
// there until a test writes it.
class SettingsFileTest : public ::testing::Test {
protected:
    fs::path Cfg() const { return temp / "tervale.cfg"; }
    test::TempFolder temp;
};

TEST_F(SettingsFileTest, FirstWriteCreatesTheFileWithThreeLines)
{
    EXPECT_EQ(ReadSetting(Cfg(), "options", "path", "<not set>"), "<not set>");
    EXPECT_FALSE(fs::exists(Cfg())) << "reading must not create the file";

    ASSERT_TRUE(WriteSetting(Cfg(), "options", "path", "c:\\games\\quarrow 3\\").ok);
    // Section and key are stored in upper case and the value as given. The backslash ending the
    // value is plain text and does not join the next line to it.
    EXPECT_EQ(ReadText(Cfg()), "[SECTION=OPTIONS]\r\nPATH=c:\\games\\quarrow 3\\\r\n[EOS]\r\n");
    EXPECT_EQ(ReadSetting(Cfg(), "Options", "Path", "<not set>"), "c:\\games\\quarrow 3\\");
    EXPECT_EQ(EntryCount(temp.Path()), 1) << "a temporary file was left behind";
}

TEST_F(SettingsFileTest, RewritingAValueKeepsSectionsAndKeysInTheirFirstOrder)
{
    ASSERT_TRUE(WriteSetting(Cfg(), "options", "path", "c:\\old\\").ok);
    ASSERT_TRUE(WriteSetting(Cfg(), "Last Session", "Level", "c:\\old\\levels\\levl2004").ok);
    ASSERT_TRUE(WriteSetting(Cfg(), "options", "path", "d:\\new\\").ok);
    // The section is found again whatever the case of its name, so EXTRA joins the existing
    // OPTIONS section, after PATH, although LAST SESSION was added in between.
    ASSERT_TRUE(WriteSetting(Cfg(), "OPTIONS", "extra", "").ok);
    EXPECT_EQ(ReadText(Cfg()), "[SECTION=OPTIONS]\r\n"
                               "PATH=d:\\new\\\r\n"
                               "EXTRA=\r\n"
                               "[EOS]\r\n"
                               "[SECTION=LAST SESSION]\r\n"
                               "LEVEL=c:\\old\\levels\\levl2004\r\n"
                               "[EOS]\r\n");
    EXPECT_EQ(ReadSetting(Cfg(), "last session", "level", "none"), "c:\\old\\levels\\levl2004");
    EXPECT_EQ(ReadSetting(Cfg(), "options", "extra", "empty"), "empty"); // an empty value gives the default
}

TEST_F(SettingsFileTest, HandWrittenLowerCaseHeaderIsNeitherReadNorChanged)
{
    WriteText(Cfg(), "[SECTION=options]\r\nPATH=c:\\hand\\\r\n[EOS]\r\n");
    // The name asked for becomes OPTIONS before the search, and headers are compared exactly, so
    // this section cannot be reached. The write below therefore adds a second section at the end
    // instead of changing the first.
    EXPECT_EQ(ReadSetting(Cfg(), "options", "path", "<not set>"), "<not set>");
    ASSERT_TRUE(WriteSetting(Cfg(), "options", "path", "c:\\typed\\").ok);
    EXPECT_EQ(ReadText(Cfg()), "[SECTION=options]\r\nPATH=c:\\hand\\\r\n[EOS]\r\n"
                               "[SECTION=OPTIONS]\r\nPATH=c:\\typed\\\r\n[EOS]\r\n");
    EXPECT_EQ(ReadSetting(Cfg(), "options", "path", "<not set>"), "c:\\typed\\");
}

TEST_F(SettingsFileTest, ValueHoldingEqualsSignsSurvivesRewrites)
{
    WriteText(Cfg(), "[SECTION=S]\r\nA=B=C\r\n[EOS]\r\n");
    // Only the first equals sign separates key from value; the rest belong to the value.
    EXPECT_EQ(ReadSetting(Cfg(), "s", "a", "-"), "B=C");
    ASSERT_TRUE(WriteSetting(Cfg(), "s", "d", "E").ok);
    EXPECT_EQ(ReadText(Cfg()), "[SECTION=S]\r\nA=B=C\r\nD=E\r\n[EOS]\r\n");
}

// The reader's rules, each on a small file: key as a prefix, last line wins,
// "[EOS]" does not end a section, names compared as they stand in the file.
TEST(SettingsReaderTest, FindsValuesTheWayTheEditorAlwaysHas)
{
    // Find returns what follows the key and one more character, without checking that this
    // character is an equals sign. Looking for KEY in "KEY2=abc" thus skips the 2 and gives
    // "=abc", and a line holding just K has nothing left, which gives the default. An empty match
    // also replaces an earlier value, so "K=1" followed by "K=" gives the default too.
    const struct {
        const char* what;
        const char* text;
        const char* section;
        const char* key;
        const char* found;
    } cases[] = {
        {"plain", "[SECTION=S]\r\nK=v\r\n[EOS]\r\n", "S", "K", "v"},
        {"line feeds alone, no end on the last line", "[SECTION=S]\nK=v\n[EOS]", "S", "K", "v"},
        {"last line without end", "[SECTION=S]\r\nK=v", "S", "K", "v"},
        {"later line wins", "[SECTION=S]\r\nK=1\r\n[EOS]\r\n[SECTION=S]\r\nK=2\r\n[EOS]\r\n", "S", "K", "2"},
        {"later empty value gives the default", "[SECTION=S]\r\nK=1\r\nK=\r\n[EOS]\r\n", "S", "K", "default"},
        {"key without =", "[SECTION=S]\r\nK\r\n[EOS]\r\n", "S", "K", "default"},
        {"longer key matches as a prefix", "[SECTION=S]\r\nKEY2=abc\r\n[EOS]\r\n", "S", "KEY", "=abc"},
        {"[EOS] does not end the section", "[SECTION=S]\r\n[EOS]\r\nK=after\r\n", "S", "K", "after"},
        {"other section", "[SECTION=T]\r\nK=v\r\n[EOS]\r\n", "S", "K", "default"},
        {"section names are case-sensitive", "[SECTION=s]\r\nK=v\r\n[EOS]\r\n", "S", "K", "default"},
        {"keys are case-sensitive", "[SECTION=S]\r\nk=v\r\n[EOS]\r\n", "S", "K", "default"},
        {"lines beginning with [ hold no key", "[SECTION=S]\r\n[K=v\r\n[EOS]\r\n", "S", "[K", "default"},
        {"value keeps blanks and =", "[SECTION=S]\r\nK= a = b \r\n[EOS]\r\n", "S", "K", " a = b "},
        {"empty file", "", "S", "K", "default"},
    };
    for (const auto& c : cases) {
        const SettingsReader reader{std::string(c.text)};
        // Find gets the names exactly as the table has them; the upper-casing seen with
        // ReadSetting is not part of the reader.
        EXPECT_EQ(reader.Find(c.section, c.key, "default"), c.found) << c.what;
    }
}

// How a write rebuilds a file from its section table.
TEST(SettingsFileTableTest, WriteRebuildsTheFileFromItsSections)
{
    // Unlike the reader, the writer compares whole keys, so setting A leaves AB alone and adds a
    // line. It changes every match in every section of that name, since the reader takes the last
    // one and an older value left there would win. Each section is written with a single [EOS] at
    // its end, which is why a key found after [EOS] moves in front of it.
    const struct {
        const char* what;
        const char* before;
        const char* section;
        const char* key;
        const char* after;
    } cases[] = {
        {"lines before the first header are kept in place", "X=1\r\nY=2\r\n[SECTION=S]\r\nA=1\r\n[EOS]\r\n", "S", "B",
         "X=1\r\nY=2\r\n[SECTION=S]\r\nA=1\r\nB=v\r\n[EOS]\r\n"},
        {"lines before the first header stay ahead of a new section", "X=1\n", "S", "B",
         "X=1\r\n[SECTION=S]\r\nB=v\r\n[EOS]\r\n"},
        {"lines after [EOS] join the section before", "[SECTION=S]\r\n[EOS]\r\nA=1\r\n[SECTION=T]\r\n[EOS]\r\n", "T",
         "B", "[SECTION=S]\r\nA=1\r\n[EOS]\r\n[SECTION=T]\r\nB=v\r\n[EOS]\r\n"},
        {"every equal key of every equal section changes",
         "[SECTION=S]\r\nA=1\r\nA=2\r\n[EOS]\r\n[SECTION=S]\r\nA=3\r\n[EOS]\r\n", "S", "A",
         "[SECTION=S]\r\nA=v\r\nA=v\r\n[EOS]\r\n[SECTION=S]\r\nA=v\r\n[EOS]\r\n"},
        {"a missing key goes to the first equal section only", "[SECTION=S]\r\n[EOS]\r\n[SECTION=S]\r\n[EOS]\r\n", "S",
         "A", "[SECTION=S]\r\nA=v\r\n[EOS]\r\n[SECTION=S]\r\n[EOS]\r\n"},
        {"keys are compared whole, not as prefixes", "[SECTION=S]\r\nAB=1\r\n[EOS]\r\n", "S", "A",
         "[SECTION=S]\r\nAB=1\r\nA=v\r\n[EOS]\r\n"},
        {"line feeds alone become CR LF", "[SECTION=S]\nA=1\n[EOS]", "T", "A",
         "[SECTION=S]\r\nA=1\r\n[EOS]\r\n[SECTION=T]\r\nA=v\r\n[EOS]\r\n"},
        {"empty section name", "[SECTION=]\r\n[EOS]\r\n", "", "A", "[SECTION=]\r\nA=v\r\n[EOS]\r\n"},
    };
    for (const auto& c : cases) {
        SettingsFile file;
        // Parse and Set return an error text, empty on success. Parse has to come first, as Set
        // changes the sections it has built.
        ASSERT_EQ(file.Parse(c.before), "") << c.what;
        ASSERT_EQ(file.Set(c.section, c.key, "v"), "") << c.what;
        EXPECT_EQ(file.Text(), c.after) << c.what;
    }
}

TEST_F(SettingsFileTest, FileThatCannotBeTakenApartIsLeftByteIdentical)
{
    const struct {
        const char* text;
        const char* reason;
    } cases[] = {
        {"[SECTION=S]\r\nA=1\r\nno equals sign\r\n[EOS]\r\n", "line 3"},
        {"[SECTION=S]\r\nA=1\r\n[EOS]\r\n\r\n[SECTION=T]\r\n[EOS]\r\n", "line 4"}, // an empty line
        {"[SECTION=S]\r\nA=1\r\n[EOS]\r\n[SECTION=T]\r\nB=2\r\n", "line 4"},       // header after the last [EOS]
        {"[SECTION=S]\r\nA=1\r\n", "line 1"},                                      // no [EOS] at all
        // Lines meant as headers that fail the exact test.
        {"\xEF\xBB\xBF[SECTION=OPTIONS]\r\nPATH=x\r\n[EOS]\r\n", "line 1"},              // a byte-order mark
        {"[SECTION=S]\r\n[EOS]\r\n[SECTION=OPTIONS] \r\nPATH=x\r\n[EOS]\r\n", "line 3"}, // a blank after "]"
        {"[SECTION=S]\r\n[EOS]\r\n\t[SECTION=T]\r\nA=1\r\n[EOS]\r\n", "line 3"},         // a tab before "["
    };
    for (const auto& c : cases) {
        WriteText(Cfg(), c.text);
        const SettingsResult result = WriteSetting(Cfg(), "options", "path", "x");
        EXPECT_FALSE(result.ok) << c.text;
        // The message has to name the file as well as the line, so a user can find and mend it.
        EXPECT_NE(result.error.find(Cfg().string()), std::string::npos) << result.error;
        EXPECT_NE(result.error.find(c.reason), std::string::npos) << result.error;
        // Comparing the whole text shows that the refusal came before anything was written.
        EXPECT_EQ(ReadText(Cfg()), c.text);
        EXPECT_EQ(EntryCount(temp.Path()), 1);
    }
}

// A hand-edited tervale.cfg often opens with a blank line or a comment. Such
// lines stand before every section, so they are kept byte for byte and no
// write is refused for them; the values after them still read back.
TEST_F(SettingsFileTest, LinesBeforeTheFirstHeaderAreKeptAndBlockNoWrite)
{
    // The text of the leading lines survives, but their line ends become CR LF like the rest of
    // the file. An [EOS] up there closes no section and is kept as just another line.
    const struct {
        const char* what;
        const char* before;
        const char* after; // once OPTIONS/PATH is set to x
    } cases[] = {
        {"a blank line", "\r\n[SECTION=OPTIONS]\r\nPATH=old\r\n[EOS]\r\n",
         "\r\n[SECTION=OPTIONS]\r\nPATH=x\r\n[EOS]\r\n"},
        {"comments and blanks", "; Tervale's settings\r\n# edited by hand\r\n  \r\n[SECTION=OPTIONS]\r\n[EOS]\r\n",
         "; Tervale's settings\r\n# edited by hand\r\n  \r\n[SECTION=OPTIONS]\r\nPATH=x\r\n[EOS]\r\n"},
        {"a byte-order mark on a line of its own", "\xEF\xBB\xBF\r\n[SECTION=OPTIONS]\r\n[EOS]\r\n",
         "\xEF\xBB\xBF\r\n[SECTION=OPTIONS]\r\nPATH=x\r\n[EOS]\r\n"},
        {"an [EOS] before any section", "[EOS]\n[SECTION=OPTIONS]\n[EOS]\n",
         "[EOS]\r\n[SECTION=OPTIONS]\r\nPATH=x\r\n[EOS]\r\n"},
        {"a file of comments only", "; nothing set yet\r\n",
         "; nothing set yet\r\n[SECTION=OPTIONS]\r\nPATH=x\r\n[EOS]\r\n"},
        {"line feeds alone", "\n; note\n[SECTION=OPTIONS]\nPATH=old\n[EOS]\n",
         "\r\n; note\r\n[SECTION=OPTIONS]\r\nPATH=x\r\n[EOS]\r\n"},
    };
    for (const auto& c : cases) {
        WriteText(Cfg(), c.before);
        const SettingsResult result = WriteSetting(Cfg(), "options", "path", "x");
        ASSERT_TRUE(result.ok) << c.what << ": " << result.error;
        EXPECT_EQ(ReadText(Cfg()), c.after) << c.what;
        EXPECT_EQ(ReadSetting(Cfg(), "options", "path", "-"), "x") << c.what;
        // A second write keeps them too.
        const std::string after = c.after;
        // Everything ahead of the first section header, or the whole comment text when the file
        // began without a section. It is taken from the expected text, so its line ends are
        // already CR LF.
        const std::string kept = after.substr(0, after.find("[SECTION"));
        // This key is new to the section, so the second write adds a line where the first one may
        // have replaced a value.
        ASSERT_TRUE(WriteSetting(Cfg(), "options", "backups", "3").ok) << c.what;
        EXPECT_EQ(ReadText(Cfg()).substr(0, kept.size()), kept) << c.what;
        EXPECT_EQ(EntryCount(temp.Path()), 1) << c.what;
    }
    // Lines inside a section are still checked: a line there that is no key
    // line would be lost by the rewrite.
    WriteText(Cfg(), "\r\n[SECTION=OPTIONS]\r\n; comment\r\n[EOS]\r\n");
    const SettingsResult inside = WriteSetting(Cfg(), "options", "path", "x");
    EXPECT_FALSE(inside.ok);
    EXPECT_NE(inside.error.find("line 3"), std::string::npos) << inside.error;
    EXPECT_EQ(ReadText(Cfg()), "\r\n[SECTION=OPTIONS]\r\n; comment\r\n[EOS]\r\n");
}

TEST_F(SettingsFileTest, FailedWritesAreReportedAndChangeNothing)
{
    // A write creates a missing file but not a missing folder.
    const SettingsResult noFolder = WriteSetting(temp / "missing" / "tervale.cfg", "options", "path", "x");
    EXPECT_FALSE(noFolder.ok);
    EXPECT_NE(noFolder.error.find("tervale.cfg"), std::string::npos) << noFolder.error;

    // A good file has to exist first, so that the refusals below have something to leave
    // unchanged.
    ASSERT_TRUE(WriteSetting(Cfg(), "options", "path", "x").ok);
    const std::string before = ReadText(Cfg());
    // Texts that would not read back as themselves.
    const struct {
        // A line break in the value would split it into two lines. The key "unitid1=a" would read
        // back as key UNITID1 with the value "a=x". The key "[section" with the value "x]" would
        // even produce "[SECTION=x]", a header that starts a new section.
        std::string key;
        std::string value;
        std::string reason;
    } refused[] = {{"path", "two\r\nlines", "line break"}, {"unitid1=a", "x", "\"=\""}, {"[section", "x]", "\"[\""}};
    for (const auto& c : refused) {
        const SettingsResult result = WriteSetting(Cfg(), "options", c.key, c.value);
        EXPECT_FALSE(result.ok) << c.key;
        EXPECT_NE(result.error.find(c.reason), std::string::npos) << result.error;
        EXPECT_EQ(ReadText(Cfg()), before);
    }
}

// The existing file is found under its own spelling and rewritten under it. A single entry
// afterwards shows that no second file named tervale.cfg appeared, which would be possible where
// the file system tells case apart.
TEST_F(SettingsFileTest, FileNamesAreMatchedWithoutCase)
{
    WriteText(temp / "Tervale.CFG", "[SECTION=OPTIONS]\r\nPATH=old\r\n[EOS]\r\n");
    EXPECT_TRUE(files::FileExists(Cfg()));
    EXPECT_EQ(ReadSetting(Cfg(), "options", "path", "-"), "old");
    ASSERT_TRUE(WriteSetting(Cfg(), "options", "path", "new").ok);
    EXPECT_EQ(ReadText(temp / "Tervale.CFG"), "[SECTION=OPTIONS]\r\nPATH=new\r\n[EOS]\r\n");
    EXPECT_EQ(EntryCount(temp.Path()), 1);
}

// An empty file counts as existing, a folder does not. A path that leads through a file, such as
// f/g, gives false like any missing name.
TEST(TextFileTest, FileExistsOnlyForReadableFiles)
{
    test::TempFolder temp;
    WriteText(temp / "f", "");
    fs::create_directory(temp / "folder");
    EXPECT_TRUE(files::FileExists(temp / "f"));
    EXPECT_FALSE(files::FileExists(temp / "g"));
    EXPECT_FALSE(files::FileExists(temp / "folder"));
    EXPECT_FALSE(files::FileExists(temp / "f" / "g"));
}

// StripNul removes NULs wherever they stand and then the blanks at the end, in that order: in "A
// \0" the blank is last only once the NUL is gone. Leading blanks and tabs stay.
TEST(TextFileTest, StripNulAndCrLf)
{
    using namespace std::string_literals;
    // The s suffix keeps the full length of each literal; a string made from a plain literal would
    // end at its first NUL, and the case would test nothing.
    const std::pair<std::string, std::string> cases[] = {
        {"AB\0C  "s, "ABC"},         {"\0 \0 "s, ""},     {"", ""}, {"A\t "s, "A\t"}, {" A"s, " A"}, {"A \0"s, "A"},
        {"B.GIF\0\0\0\0"s, "B.GIF"}, {"A\0B\0\0"s, "AB"},
    };
    for (const auto& [text, stripped] : cases) {
        EXPECT_EQ(files::StripNul(text), stripped);
    }
    EXPECT_EQ(files::CrLf(), "\r\n");
}

} // namespace
} // namespace tervale::settings
