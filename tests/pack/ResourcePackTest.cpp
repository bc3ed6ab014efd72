/*
 * Drives one FileEngine through packs on disk and compares the resulting bytes with layouts worked
 * out by the PackBytes helpers, so a mistake in the engine is not mirrored in the expected values.
 * A pack is a 4-byte upper bound, then 281-byte entries, then the data, with data offsets counted
 * from 1. The fixture shares a folder, an engine with a fixed clock and the picture bytes;
 * WritePictures has to run before PackPictures, which adds the files it wrote. The tests move from
 * building, extracting and rebuilding packs to damaged packs, path-like names and refused
 * additions, which must leave the pack as it was.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include <unistd.h>

#include "PackBytes.h"
#include "TempFolder.h"
#include "pack/FileEngine.h"
#include "pack/PackStream.h"

namespace tervale::pack {
namespace {

namespace fs = std::filesystem;
using namespace test;

// The pictures in the order the maintenance prompt packs them, and the order
// the first run unpacks them in.
const std::vector<std::string> PackOrder = {"splash.gif", "toolbar1.gif", "toolbar2.gif", "ok.gif",
                                            "save.gif",   "create.gif",   "delete.gif"};
// Here save.gif comes last instead of fifth, so unpacking in this order has to find entries by
// name and not by position.
const std::vector<std::string> FirstRunOrder = {"splash.gif", "toolbar1.gif", "toolbar2.gif", "ok.gif",
                                                "create.gif", "delete.gif",   "save.gif"};

// The engine's clock. Every part but the year has one digit, so the stored "03-09-2024" and
// "04:05:07" show the zero padding, and month 3 with day 9 shows that the month comes first.
PackDateTime FixedTime()
{
    return {2024, 3, 9, 4, 5, 7};
}

std::string Lower(std::string text)
{
    // The lambda takes unsigned char because std::tolower is undefined for negative char values.
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

// GoogleTest builds a new fixture for each test, so no pack or engine state passes between tests.
// Within one test the engine is shared by all calls, and a larger directory size stays with it.
class ResourcePackTest : public ::testing::Test {
protected:
    // Writes the seven pictures, each with its own length and bytes.
    void WritePictures()
    {
        for (std::size_t i = 0; i < PackOrder.size(); ++i) {
            // Lengths run from 900 down to 300 for the seven names. A tenth name would get length
            // 0, and AddFile refuses an empty source.
            pictures.push_back(test::PatternBytes(900 - 100 * i, static_cast<std::uint8_t>(i)));
            test::WriteBytes(temp / PackOrder[i], pictures.back());
        }
    }
    // The first AddFile finds no data.kiv and makes it. A failed ASSERT_EQ returns from this
    // helper only; the calling test goes on.
    void PackPictures()
    {
        for (const std::string& name : PackOrder) {
            ASSERT_EQ(engine.AddFile(temp / "data.kiv", temp / name, name).Outcome, PackOutcome::Done) << name;
        }
    }

    test::TempFolder temp;
    FileEngine engine{FixedTime};
    // Filled by WritePictures, so index i here belongs to PackOrder[i] and, once packed, to entry
    // i.
    std::vector<Bytes> pictures; // in PackOrder
};

TEST_F(ResourcePackTest, SevenPicturesMakeTheFirstRunPack)
{
    WritePictures();
    PackPictures();
    const Bytes pack = test::ReadBytes(temp / "data.kiv");
    // An empty pack of 25 entries: 4 + 25 * 281 = 7029. The pictures add 4200 bytes, which makes
    // 11229.
    std::size_t total = 7029;
    for (const Bytes& picture : pictures) {
        total += picture.size();
    }
    // Asserted before the entries are read, because EntryAt and DataOf build iterator ranges
    // without checking them against the pack's length.
    ASSERT_EQ(pack.size(), total);
    // The header holds the index of the last entry, not the count: 24 means 25 entries.
    EXPECT_EQ(Int32At(pack, 0), 24);

    std::int32_t next = 7030; // the first data byte, counted from 1
    for (std::size_t i = 0; i < PackOrder.size(); ++i) {
        const RawEntry entry = EntryAt(pack, i);
        EXPECT_EQ(entry.name, Padded(PackOrder[i]));
        EXPECT_EQ(entry.date, "03-09-2024");
        EXPECT_EQ(entry.time, "04:05:07");
        EXPECT_EQ(entry.offset, next) << PackOrder[i];
        EXPECT_EQ(entry.size, static_cast<std::int32_t>(pictures[i].size()));
        EXPECT_EQ(DataOf(pack, entry), pictures[i]) << PackOrder[i];
        // Data follows without gaps: splash.gif at 7030 with 900 bytes puts toolbar1.gif at 7930,
        // and its 800 bytes put toolbar2.gif at 8730.
        next += entry.size;
    }
    for (std::size_t i = PackOrder.size(); i < 25; ++i) {
        const RawEntry entry = EntryAt(pack, i);
        // An addition rewrites the names of free entries as blanks but leaves their dates and
        // times NUL. A pack that has just been created still has NUL names.
        EXPECT_EQ(entry.name, std::string(255, ' ')) << i;
        EXPECT_EQ(entry.date, std::string(10, '\0'));
        EXPECT_EQ(entry.time, std::string(8, '\0'));
        EXPECT_EQ(entry.offset, 0);
        EXPECT_EQ(entry.size, 0);
    }

    // The first run unpacks them in its own order, names matched without case.
    fs::create_directory(temp / "program");
    for (const std::string& name : FirstRunOrder) {
        std::string upper = name;
        std::transform(upper.begin(), upper.end(), upper.begin(), [](unsigned char c) { return std::toupper(c); });
        ASSERT_EQ(engine.ExtractFile(temp / "data.kiv", upper, temp / "program" / name, MissingPack::Refuse).Outcome,
                  PackOutcome::Done);
        // The pictures are indexed by PackOrder, so the position in FirstRunOrder cannot be used
        // to find the expected bytes.
        const auto at = std::find(PackOrder.begin(), PackOrder.end(), name) - PackOrder.begin();
        EXPECT_EQ(test::ReadBytes(temp / "program" / name), pictures[static_cast<std::size_t>(at)]) << name;
    }
    EXPECT_EQ(test::ReadBytes(temp / "data.kiv"), pack); // extracting changes nothing
}

TEST_F(ResourcePackTest, DuplicateTestOnAddRespectsCase)
{
    WritePictures();
    PackPictures();
    const Bytes before = test::ReadBytes(temp / "data.kiv");
    EXPECT_EQ(engine.AddFile(temp / "data.kiv", temp / "ok.gif", "splash.gif").Outcome, PackOutcome::AlreadyStored);
    EXPECT_EQ(test::ReadBytes(temp / "data.kiv"), before);

    // Only the case of one letter differs, so the exact comparison finds no duplicate and the file
    // becomes the eighth entry, index 7.
    ASSERT_EQ(engine.AddFile(temp / "data.kiv", temp / "ok.gif", "Splash.gif").Outcome, PackOutcome::Done);
    const Bytes pack = test::ReadBytes(temp / "data.kiv");
    const RawEntry added = EntryAt(pack, 7);
    EXPECT_EQ(added.name, Padded("Splash.gif"));
    // The new data goes right behind the old end: 11229 bytes before, so offset 11230 counted from
    // 1.
    EXPECT_EQ(added.offset, static_cast<std::int32_t>(before.size()) + 1);
    EXPECT_EQ(DataOf(pack, added), pictures[3]);
    // Extraction takes the first entry whose name matches without case.
    ASSERT_EQ(engine.ExtractFile(temp / "data.kiv", "SPLASH.GIF", temp / "out.gif", MissingPack::Refuse).Outcome,
              PackOutcome::Done);
    // Entries 0 and 7 both match; the bytes of splash.gif, not those of ok.gif, show that entry 0
    // won.
    EXPECT_EQ(test::ReadBytes(temp / "out.gif"), pictures[0]);
}

TEST_F(ResourcePackTest, ExtractingFromAMissingPackLeavesAnEmptyPack)
{
    // With Create, a NotFound result still leaves a new pack behind, but no output file.
    EXPECT_EQ(engine.ExtractFile(temp / "data.kiv", "splash.gif", temp / "splash.gif", MissingPack::Create).Outcome,
              PackOutcome::NotFound);
    EXPECT_FALSE(fs::exists(temp / "splash.gif"));
    Bytes expected(7029, 0);
    expected[0] = 24; // 25 entries, never named: NUL names, dates and times
    EXPECT_EQ(test::ReadBytes(temp / "data.kiv"), expected);
    EXPECT_EQ(engine.PackUpperBound(), 24);
}

TEST_F(ResourcePackTest, AFullPackIsRebuiltInNameOrderWithFiveMoreEntries)
{
    // 25 files added out of order; two names differ only in case.
    std::vector<std::string> names = {"map.gif", "Map.gif", "zeta.gif", "Alpha.gif", "beta.gif"};
    // Adds f24.bin down to f5.bin, twenty names that bring the total to 25. They arrive in
    // descending number, and as text f10.bin sorts before f5.bin, so the rebuild has real sorting
    // to do.
    for (int k = 24; names.size() < 25; --k) {
        names.push_back("f" + std::to_string(k) + ".bin");
    }
    std::vector<Bytes> contents;
    for (std::size_t i = 0; i < names.size(); ++i) {
        // Lengths 40 to 64 are all different, so data swapped between two entries would be
        // noticed.
        contents.push_back(test::PatternBytes(40 + i, static_cast<std::uint8_t>(i)));
        test::WriteBytes(temp / ("source" + std::to_string(i)), contents.back());
        ASSERT_EQ(engine.AddFile(temp / "data.kiv", temp / ("source" + std::to_string(i)), names[i]).Outcome,
                  PackOutcome::Done);
    }
    test::WriteBytes(temp / "new", {1, 2, 3});
    // All 25 entries are taken, so this addition first rebuilds the pack with 30 entries, upper
    // bound 29.
    ASSERT_EQ(engine.AddFile(temp / "data.kiv", temp / "new", "new.gif").Outcome, PackOutcome::Done);

    const Bytes pack = test::ReadBytes(temp / "data.kiv");
    EXPECT_EQ(Int32At(pack, 0), 29);
    EXPECT_EQ(engine.NewPackUpperBound(), 29);
    // Ascending without regard to case; each file keeps its own bytes, also
    // the two whose names differ only in case.
    std::vector<std::string> expected = names;
    std::transform(expected.begin(), expected.end(), expected.begin(), Lower);
    // In lower case map.gif appears twice, so either order of the two passes here. The exact name
    // read from the entry then picks which content must belong to it.
    std::sort(expected.begin(), expected.end());
    std::int32_t next = 4 + 30 * 281 + 1;
    for (std::size_t i = 0; i < 25; ++i) {
        const RawEntry entry = EntryAt(pack, i);
        // The name ends at the first padding blank, which works because none of these names
        // contains one.
        const std::string name = entry.name.substr(0, entry.name.find(' '));
        EXPECT_EQ(Lower(name), expected[i]) << i;
        EXPECT_EQ(entry.date, "03-09-2024");
        EXPECT_EQ(entry.offset, next) << name;
        const auto source = static_cast<std::size_t>(std::find(names.begin(), names.end(), name) - names.begin());
        // A name that is not found gives names.size(), which would index past the end of contents
        // below.
        ASSERT_LT(source, names.size()) << name;
        EXPECT_EQ(DataOf(pack, entry), contents[source]) << name;
        next += entry.size;
    }
    // The added file takes the first free entry behind the sorted ones; it is not sorted in, or
    // new.gif would stand before zeta.gif.
    const RawEntry added = EntryAt(pack, 25);
    EXPECT_EQ(added.name, Padded("new.gif"));
    EXPECT_EQ(added.offset, next);
    EXPECT_EQ(EntryAt(pack, 26).size, 0);
    // The data starts at 8435 and the 25 files hold 1300 bytes, so next is 9735: 9734 bytes come
    // before the new file, and its 3 bytes make 9737.
    EXPECT_EQ(pack.size(), static_cast<std::size_t>(next - 1 + 3));

    // The larger directory stays the size of every new pack for the rest of the run.
    engine.ExtractFile(temp / "other.kiv", "x", temp / "x", MissingPack::Create);
    EXPECT_EQ(test::ReadBytes(temp / "other.kiv").size(), 4U + 30U * 281U);
}

// Stored files larger than the pieces a pack is copied in keep every byte:
// in an addition that leaves every entry in its place, which also keeps the
// bytes behind the data that no entry names, and in the rebuild of a full pack.
TEST_F(ResourcePackTest, FilesLargerThanAPieceAreCopiedByteForByte)
{
    // One byte over a piece, one byte under and an exact multiple cover the edges of a copy loop.
    // The names are out of order, so the later rebuild has to move the data.
    const std::vector<std::pair<std::string, Bytes>> files = {
        {"d.bin", PatternBytes(PieceSize + 1, 1)},
        {"b.bin", PatternBytes(PieceSize - 1, 2)},
        {"c.bin", PatternBytes(2 * PieceSize, 3)},
    };
    Bytes pack = PackOf(3, files);
    const Bytes unnamed = PatternBytes(PieceSize + 7, 4);
    pack.insert(pack.end(), unnamed.begin(), unnamed.end());
    WriteBytes(temp / "data.kiv", pack);
    const Bytes a = PatternBytes(3 * PieceSize + 5, 5);
    WriteBytes(temp / "a.bin", a);
    ASSERT_EQ(engine.AddFile(temp / "data.kiv", temp / "a.bin", "a.bin").Outcome, PackOutcome::Done);

    // Writes an entry as the engine does: name, date and time form one run of 255 + 10 + 8 = 273
    // bytes, followed by offset and size. PackOf leaves date and time as NUL.
    const auto stamp = [](Bytes& bytes, std::size_t entry, const std::string& name, std::size_t offset,
                          std::size_t size) {
        const std::size_t at = 4 + 281 * entry;
        const std::string fields = Padded(name) + "03-09-2024" + "04:05:07";
        std::copy(fields.begin(), fields.end(), bytes.begin() + static_cast<std::ptrdiff_t>(at));
        PutInt32(bytes, at + 273, static_cast<std::int32_t>(offset));
        PutInt32(bytes, at + 277, static_cast<std::int32_t>(size));
    };
    Bytes kept = pack;
    // Only the free entry 3 changes. Its offset counts the unnamed bytes too, since the new data
    // goes behind them, and entries 0 to 2 keep their NUL dates.
    stamp(kept, 3, "a.bin", pack.size() + 1, a.size());
    kept.insert(kept.end(), a.begin(), a.end());
    EXPECT_TRUE(ReadBytes(temp / "data.kiv") == kept);

    // Full now: the next addition rebuilds the pack in name order with five
    // more entries, the unnamed bytes left behind.
    const Bytes e = PatternBytes(PieceSize, 6);
    WriteBytes(temp / "e.bin", e);
    ASSERT_EQ(engine.AddFile(temp / "data.kiv", temp / "e.bin", "e.bin").Outcome, PackOutcome::Done);
    const std::vector<std::pair<std::string, Bytes>> sorted = {
        {"a.bin", a}, files[1], files[2], files[0], {"e.bin", e},
    };
    Bytes rebuilt = PackOf(8, sorted);
    for (std::size_t i = 0; i < 9; ++i) {
        if (i < sorted.size()) {
            const RawEntry entry = EntryAt(rebuilt, i);
            // A rebuild gives every stored file the current date and time, including those whose
            // fields were NUL before.
            stamp(rebuilt, i, sorted[i].first, static_cast<std::size_t>(entry.offset), sorted[i].second.size());
        } else {
            std::fill_n(rebuilt.begin() + static_cast<std::ptrdiff_t>(4 + 281 * i), 255, ' ');
        }
    }
    EXPECT_TRUE(ReadBytes(temp / "data.kiv") == rebuilt);
}

TEST_F(ResourcePackTest, NulPaddedNamesAreFoundAndRewrittenWithBlanks)
{
    std::string stored = "ok.gif";
    stored.resize(255, '\0');
    // Trimming must therefore take blanks and NULs in any mixture from the end, not one kind after
    // the other.
    stored[100] = ' '; // a blank among the NULs goes too
    const Bytes data = {7, 8, 9};
    test::WriteBytes(temp / "data.kiv", HandMadePack(2, {{stored, "", "", 4 + 3 * 281 + 1, 3}}, data));

    ASSERT_EQ(engine.ExtractFile(temp / "data.kiv", "OK.GIF", temp / "ok.gif", MissingPack::Refuse).Outcome,
              PackOutcome::Done);
    EXPECT_EQ(test::ReadBytes(temp / "ok.gif"), data);

    test::WriteBytes(temp / "new", {1});
    ASSERT_EQ(engine.AddFile(temp / "data.kiv", temp / "new", "new.gif").Outcome, PackOutcome::Done);
    const Bytes pack = test::ReadBytes(temp / "data.kiv");
    // Adding another file rewrites this entry's padding as well, though its file was not touched.
    EXPECT_EQ(EntryAt(pack, 0).name, Padded("ok.gif"));
    EXPECT_EQ(EntryAt(pack, 1).name, Padded("new.gif"));
    EXPECT_EQ(EntryAt(pack, 2).name, std::string(255, ' '));
    EXPECT_EQ(EntryAt(pack, 2).date, std::string(10, '\0'));
}

TEST_F(ResourcePackTest, DamagedPacksAreRefusedUnread)
{
    const std::int32_t dataStart = 4 + 3 * 281 + 1;
    // The directory takes 847 bytes, so data may start at 848. In "data past the end", 4 bytes
    // from 848 would reach byte 851 of a file with 850.
    const struct {
        const char* what;
        Bytes pack;
    } cases[] = {
        {"huge upper bound", HeaderOnly(0x7FFFFFFE, 16)},
        {"negative upper bound", HeaderOnly(-2, 600)},
        {"directory longer than the file", Bytes{3, 0, 0, 0, 1, 2, 3}},
        {"data past the end", HandMadePack(2, {{Padded("a.gif"), "", "", dataStart, 4}}, {1, 2, 3})},
        {"offset far past the end", HandMadePack(2, {{Padded("a.gif"), "", "", 0x7FFFFFF0, 1}}, {1})},
        {"data inside the directory", HandMadePack(2, {{Padded("a.gif"), "", "", dataStart - 20, 4}}, {1, 2, 3, 4})},
        {"offset 0", HandMadePack(2, {{Padded("a.gif"), "", "", 0, 1}}, {1})},
        {"negative size", HandMadePack(2, {{Padded("a.gif"), "", "", dataStart, -1}}, {1})},
        {"data without a directory", Bytes(100, 0)},
    };
    for (const auto& c : cases) {
        const Bytes& pack = c.pack;
        test::WriteBytes(temp / "data.kiv", pack);
        // Create may fill in for a missing or empty pack, but must not replace a file that holds
        // data, even when its header is all zero.
        for (const MissingPack missing : {MissingPack::Refuse, MissingPack::Create}) {
            const PackResult extracted = engine.ExtractFile(temp / "data.kiv", "a.gif", temp / "a.gif", missing);
            EXPECT_EQ(extracted.Outcome, PackOutcome::Failed) << c.what;
            EXPECT_NE(extracted.Error.find("data.kiv"), std::string::npos) << extracted.Error;
        }
        test::WriteBytes(temp / "source", {5});
        EXPECT_EQ(engine.AddFile(temp / "data.kiv", temp / "source", "b.gif").Outcome, PackOutcome::Failed) << c.what;
        EXPECT_EQ(engine.ReorganisePack(temp / "data.kiv").Outcome, PackOutcome::Failed) << c.what;
        EXPECT_EQ(test::ReadBytes(temp / "data.kiv"), pack) << c.what;
        EXPECT_FALSE(fs::exists(temp / "a.gif")) << c.what;
    }
}

TEST_F(ResourcePackTest, StoredNamesNeverBecomePaths)
{
    // A full pack whose names point out of the folder; its rebuild, started by
    // one more addition, and the extractions write nowhere but where asked.
    fs::create_directories(temp / "work" / "inner");
    const std::vector<std::string> hostile = {"../escape.gif", "/tmp/escape.gif", "inner/../../escape.gif"};
    // Path-like names are accepted and stored as plain text. Twenty-five files fill the directory,
    // so the next addition starts the rebuild.
    for (std::size_t i = 0; i < 25; ++i) {
        const std::string name = i < hostile.size() ? hostile[i] : "f" + std::to_string(i);
        test::WriteBytes(temp / "source", test::PatternBytes(10 + i, 1));
        ASSERT_EQ(engine.AddFile(temp / "work" / "inner" / "data.kiv", temp / "source", name).Outcome,
                  PackOutcome::Done);
    }
    const fs::path oldFolder = fs::current_path();
    // With the pack's folder as the current one, a rebuild that used stored names as relative
    // paths would leave files where the listing below finds them.
    fs::current_path(temp / "work" / "inner");
    const PackResult added = engine.AddFile("data.kiv", temp / "source", "last.gif");
    const PackResult extracted = engine.ExtractFile("data.kiv", "../ESCAPE.gif", temp / "out.gif", MissingPack::Refuse);
    // Restored before the assertions, because a failing ASSERT returns at once and would leave
    // later tests running in this folder.
    fs::current_path(oldFolder);
    ASSERT_EQ(added.Outcome, PackOutcome::Done) << added.Error;
    ASSERT_EQ(extracted.Outcome, PackOutcome::Done) << extracted.Error;
    EXPECT_EQ(test::ReadBytes(temp / "out.gif"), test::PatternBytes(10, 1));
    EXPECT_EQ(engine.PackUpperBound(), 29);

    std::vector<std::string> found;
    for (const auto& entry : fs::recursive_directory_iterator(temp.Path())) {
        found.push_back(fs::relative(entry.path(), temp.Path()).string());
    }
    std::sort(found.begin(), found.end());
    // The exact list also shows that the rebuild leaves no working files behind.
    EXPECT_EQ(found, (std::vector<std::string>{"out.gif", "source", "work", "work/inner", "work/inner/data.kiv"}));
    EXPECT_FALSE(fs::exists("/tmp/escape.gif"));
}

TEST_F(ResourcePackTest, RefusedAdditionsLeaveThePackUnchanged)
{
    test::WriteBytes(temp / "empty", {});
    test::WriteBytes(temp / "one", {1});
    fs::create_directory(temp / "folder");
    // The first three cases have an unusable source, the rest an unusable name: empty, ending in a
    // blank that would be lost in the padding, holding a NUL, or one byte longer than the 255-byte
    // field.
    const struct {
        fs::path source;
        std::string name;
    } cases[] = {
        {temp / "missing", "a.gif"},
        {temp / "empty", "a.gif"},
        {temp / "folder", "a.gif"},
        {temp / "one", ""},
        {temp / "one", "a.gif "},
        {temp / "one", std::string("a\0b", 3)},
        {temp / "one", std::string(256, 'n')},
    };
    // Nothing is created for a refused first addition.
    for (const auto& c : cases) {
        EXPECT_EQ(engine.AddFile(temp / "new.kiv", c.source, c.name).Outcome, PackOutcome::Failed) << c.source;
    }
    EXPECT_FALSE(fs::exists(temp / "new.kiv"));

    ASSERT_EQ(engine.AddFile(temp / "data.kiv", temp / "one", "one").Outcome, PackOutcome::Done);
    const Bytes before = test::ReadBytes(temp / "data.kiv");
    for (const auto& c : cases) {
        const PackResult result = engine.AddFile(temp / "data.kiv", c.source, c.name);
        EXPECT_EQ(result.Outcome, PackOutcome::Failed) << c.source;
        EXPECT_FALSE(result.Error.empty());
    }
    // The target's parent folder does not exist; extraction reports a failure and leaves the pack
    // alone.
    EXPECT_EQ(
        engine.ExtractFile(temp / "data.kiv", "one", temp / "no" / "such" / "folder", MissingPack::Refuse).Outcome,
        PackOutcome::Failed);
    EXPECT_EQ(test::ReadBytes(temp / "data.kiv"), before);
}

} // namespace
} // namespace tervale::pack
