/*
 * Checks the pack commands from both sides: packs the commands make are listed, extracted and
 * compared, and packs written byte by byte here are fed to them. The layout used throughout is a
 * four-byte upper bound, a directory of upper bound + 1 entries of 281 bytes, then the files'
 * bytes end to end. Offsets in the directory count from 1, so a file's first byte is at index
 * offset - 1. The last test reads the pack made by the build directly, without running a command.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>

#include <nlohmann/json.hpp>

#include "CliRun.h"
#include "TempFolder.h"

namespace tervale::test {
namespace {

namespace fs = std::filesystem;

// Reads a little-endian number: 18 00 00 00 in hex gives 24. Each byte is widened to unsigned
// first, since a plain byte becomes a signed int and a high top byte shifted by 24 would reach its
// sign bit. at() throws past the end, so a pack that is too short fails the test instead of being
// read out of bounds.
std::int32_t Int32At(const std::vector<std::uint8_t>& bytes, std::size_t offset)
{
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(bytes.at(offset)) |
                                     static_cast<std::uint32_t>(bytes.at(offset + 1)) << 8 |
                                     static_cast<std::uint32_t>(bytes.at(offset + 2)) << 16 |
                                     static_cast<std::uint32_t>(bytes.at(offset + 3)) << 24);
}

TEST(PackCommandsTest, AddListAndExtract)
{
    TempFolder temp;
    WriteBytes(temp / "Splash.gif", PatternBytes(300, 1));
    WriteBytes(temp / "button", PatternBytes(40, 2));
    const std::string pack = Quoted(temp / "data.kiv");
    // No pack exists yet, so the first add also creates it. Without --name the file is stored
    // under its own name, with its letter case kept.
    ASSERT_EQ(RunCli("pack add " + pack + " " + Quoted(temp / "Splash.gif")).exitCode, 0);
    const CliRun named = RunCli("pack add " + pack + " " + Quoted(temp / "button") + " --name ok.gif");
    ASSERT_EQ(named.exitCode, 0) << named.output;

    // The pack was made as data.kiv and is opened as DATA.KIV, so this also checks that the case
    // of a pack's file name doesn't matter. The extraction below does the same for a stored name.
    const CliRun list = RunCli("pack list " + Quoted(temp / "DATA.KIV") + " --json");
    ASSERT_EQ(list.exitCode, 0) << list.output;
    const auto json = nlohmann::json::parse(list.output);
    // An upper bound of 24 means 25 entries, so the header and directory take 4 + 25 * 281 = 7029
    // bytes. The first file starts at 7030, counted from 1, and the second 300 bytes later at
    // 7330.
    EXPECT_EQ(json["upperBound"], 24);
    ASSERT_EQ(json["entries"].size(), 2U);
    EXPECT_EQ(json["entries"][0]["name"], "Splash.gif");
    EXPECT_EQ(json["entries"][0]["offset"], 7030);
    EXPECT_EQ(json["entries"][0]["size"], 300);
    EXPECT_EQ(json["entries"][1]["name"], "ok.gif");
    EXPECT_EQ(json["entries"][1]["offset"], 7330);
    EXPECT_EQ(json["entries"][1]["date"].get<std::string>().size(), 10U);
    EXPECT_EQ(json["entries"][1]["time"].get<std::string>()[2], ':');

    const CliRun text = RunCli("pack list " + pack);
    EXPECT_NE(text.output.find("7330          40  ok.gif"), std::string::npos) << text.output;
    EXPECT_NE(text.output.find("2 of 25 entries used"), std::string::npos) << text.output;

    ASSERT_EQ(RunCli("pack extract " + pack + " SPLASH.GIF " + Quoted(temp / "out.gif")).exitCode, 0);
    EXPECT_EQ(ReadBytes(temp / "out.gif"), PatternBytes(300, 1));
}

TEST(PackCommandsTest, FailuresGoToStandardErrorAndChangeNothing)
{
    TempFolder temp;
    WriteBytes(temp / "a.gif", {1, 2, 3});
    WriteBytes(temp / "empty.gif", {});
    const std::string pack = Quoted(temp / "data.kiv");
    ASSERT_EQ(RunCli("pack add " + pack + " " + Quoted(temp / "a.gif")).exitCode, 0);
    // Room for the header and one entry, 285 bytes, while 65 entries would need 4 + 65 * 281 =
    // 18269.
    std::vector<std::uint8_t> damaged(4 + 281, 0);
    damaged[0] = 0x40; // a directory of 65 entries in a file that holds one
    WriteBytes(temp / "damaged.kiv", damaged);
    const std::vector<std::uint8_t> negative = {0x01, 0x00, 0x00, 0x80, 0, 0, 0, 0}; // upper bound -2147483647
    WriteBytes(temp / "negative.kiv", negative);
    WriteBytes(temp / "empty.kiv", {});
    // One byte is too short even for the four-byte header, which is reported differently from an
    // empty file.
    WriteBytes(temp / "short.kiv", {0});
    // 10^7 entries in a file of 256 MiB, the largest pack, all hole but for its header.
    const std::vector<std::uint8_t> huge = {0x7F, 0x96, 0x98, 0x00};
    WriteBytes(temp / "huge.kiv", huge);
    fs::resize_file(temp / "huge.kiv", 256ULL << 20);
    // Taken after a.gif was stored, so that the failed additions below are compared with a pack
    // that has content.
    const auto before = ReadBytes(temp / "data.kiv");

    // Each text is a part of the message that tells this failure from the others. The cases share
    // one folder and run in turn, and the files are compared only after the last, so a change made
    // by any of them shows.
    const struct {
        std::string arguments;
        std::string says;
    } cases[] = {
        {"pack list " + Quoted(temp / "missing.kiv"), "missing.kiv is not a pack: there is no such file"},
        {"pack extract " + Quoted(temp / "missing.kiv") + " a.gif " + Quoted(temp / "out"), "is not a pack"},
        {"pack list " + Quoted(temp / "empty.kiv"), "empty.kiv is not a pack: it is empty"},
        {"pack extract " + Quoted(temp / "empty.kiv") + " a.gif " + Quoted(temp / "out"), "is not a pack"},
        {"pack list " + Quoted(temp / "short.kiv"), "short.kiv is not a pack: it is 1 byte long"},
        {"pack extract " + Quoted(temp / "short.kiv") + " a.gif " + Quoted(temp / "out"), "is not a pack"},
        {"pack extract " + pack + " b.gif " + Quoted(temp / "out"), "holds no file named b.gif"},
        {"pack add " + pack + " " + Quoted(temp / "a.gif"), "already"},
        {"pack add " + pack + " " + Quoted(temp / "nothing.gif"), "nothing.gif"},
        {"pack add " + pack + " " + Quoted(temp / "empty.gif"), "empty"},
        {"pack add " + pack + " " + Quoted(temp / "a.gif") + " --name ''", "stored name"},
        {"pack list " + Quoted(temp / "damaged.kiv"), "damaged pack"},
        {"pack extract " + Quoted(temp / "damaged.kiv") + " a.gif " + Quoted(temp / "out"), "damaged pack"},
        {"pack add " + Quoted(temp / "damaged.kiv") + " " + Quoted(temp / "a.gif"), "damaged pack"},
        {"pack list " + Quoted(temp / "negative.kiv"),
         "negative.kiv is a damaged pack: the directory size in its header is negative"},
        {"pack list " + Quoted(temp / "huge.kiv"), "a directory of 10000000 entries, more than the 65535"},
        {"pack add " + Quoted(temp / "huge.kiv") + " " + Quoted(temp / "a.gif"), "more than the 65535"},
    };
    for (const auto& c : cases) {
        const CliRun run = RunCli(c.arguments);
        EXPECT_NE(run.exitCode, 0) << c.arguments;
        EXPECT_NE(run.output.find(c.says), std::string::npos) << c.arguments << "\n" << run.output;
        EXPECT_EQ(run.output.find("Added"), std::string::npos) << c.arguments;
    }
    EXPECT_EQ(ReadBytes(temp / "data.kiv"), before);
    EXPECT_EQ(ReadBytes(temp / "damaged.kiv"), damaged);
    EXPECT_EQ(ReadBytes(temp / "negative.kiv"), negative);
    EXPECT_EQ(ReadBytes(temp / "empty.kiv"), std::vector<std::uint8_t>{});
    EXPECT_EQ(ReadBytes(temp / "short.kiv"), std::vector<std::uint8_t>{0});
    EXPECT_EQ(fs::file_size(temp / "huge.kiv"), 256ULL << 20);
    // Listing or extracting from a pack that isn't there must not create it, and a failed
    // extraction must leave no output file behind.
    EXPECT_FALSE(fs::exists(temp / "missing.kiv"));
    EXPECT_FALSE(fs::exists(temp / "out"));
}

// A full pack is rebuilt before the addition; files that share a name, or
// have none, stay in it with their own bytes.
TEST(PackCommandsTest, AddingToAFullPackKeepsEveryStoredFile)
{
    TempFolder temp;
    // Two files share the name b.gif, one differs from them only in case and one has no name.
    // Contents differ in value and length, so a file lost or swapped in the rebuild shows.
    const std::vector<std::pair<std::string, std::vector<std::uint8_t>>> files = {
        {"b.gif", {1}}, {"", {2, 2}}, {"b.gif", {3, 3, 3}}, {"B.GIF", {4}}, {"a.gif", {5, 5}},
    };
    std::vector<std::uint8_t> pack(4 + 5 * 281, 0);
    // Upper bound 4 gives five entries, exactly as many as there are files, so the addition finds
    // no free one.
    pack[0] = 4;
    for (std::size_t i = 0; i < files.size(); ++i) {
        const std::size_t entry = 4 + 281 * i;
        // Names are padded with spaces to 255 bytes, and the empty name is all spaces.
        std::fill_n(pack.begin() + static_cast<std::ptrdiff_t>(entry), 255, ' ');
        std::copy(files[i].first.begin(), files[i].first.end(), pack.begin() + static_cast<std::ptrdiff_t>(entry));
        // The file goes at the current end of the pack, so its offset, counted from 1, is the size
        // before the insert plus 1: 1410 for the first file, then 1411 and 1413. This must be
        // worked out before the bytes are appended.
        const auto offset = static_cast<std::uint32_t>(pack.size() + 1);
        const auto size = static_cast<std::uint32_t>(files[i].second.size());
        for (std::size_t b = 0; b < 4; ++b) {
            pack[entry + 273 + b] = static_cast<std::uint8_t>(offset >> (8 * b));
            pack[entry + 277 + b] = static_cast<std::uint8_t>(size >> (8 * b));
        }
        pack.insert(pack.end(), files[i].second.begin(), files[i].second.end());
    }
    WriteBytes(temp / "data.kiv", pack);
    WriteBytes(temp / "c.gif", {6});

    const CliRun added = RunCli("pack add " + Quoted(temp / "data.kiv") + " " + Quoted(temp / "c.gif"));
    ASSERT_EQ(added.exitCode, 0) << added.output;
    EXPECT_NE(added.output.find("Added"), std::string::npos);
    const CliRun list = RunCli("pack list " + Quoted(temp / "data.kiv") + " --json");
    ASSERT_EQ(list.exitCode, 0) << list.output;
    const auto json = nlohmann::json::parse(list.output);
    // The rebuild doubled the directory from five entries to ten.
    EXPECT_EQ(json["upperBound"], 9);
    // A multiset keeps both files named b.gif and ignores the order of entries, which this test
    // leaves open. A map keyed by name would drop one of them.
    std::multiset<std::pair<std::string, std::vector<std::uint8_t>>> stored;
    const auto bytes = ReadBytes(temp / "data.kiv");
    for (const auto& entry : json["entries"]) {
        // Cuts each file out of the raw pack by its listed offset and size, so the listing and the
        // stored bytes are checked against each other.
        const auto from = bytes.begin() + entry["offset"].get<std::ptrdiff_t>() - 1;
        stored.emplace(entry["name"], std::vector<std::uint8_t>(from, from + entry["size"].get<std::ptrdiff_t>()));
    }
    std::multiset<std::pair<std::string, std::vector<std::uint8_t>>> expected(files.begin(), files.end());
    expected.emplace("c.gif", std::vector<std::uint8_t>{6});
    EXPECT_EQ(stored, expected);
}

// The build packs our own pictures into the first-run pack beside the editor.
TEST(PackCommandsTest, TheBuildPacksOurPictures)
{
    // The order matters: picture i is expected in directory entry i, with its bytes right after
    // those of picture i - 1.
    const struct {
        const char* name;
        int width;
        int height;
    } pictures[] = {
        {"splash.gif", 426, 383}, {"toolbar1.gif", 32, 32}, {"toolbar2.gif", 32, 32}, {"ok.gif", 76, 26},
        {"save.gif", 76, 26},     {"create.gif", 76, 26},   {"delete.gif", 76, 26},
    };
    const auto pack = ReadBytes(TERVALE_DATA_KIV);
    // Past the 7029 bytes of header and directory, so the entry reads below stay inside the file.
    ASSERT_GT(pack.size(), 7029U);
    EXPECT_EQ(Int32At(pack, 0), 24);
    std::int32_t next = 7030;
    for (std::size_t i = 0; i < std::size(pictures); ++i) {
        const auto picture = ReadBytes(fs::path(TERVALE_RESOURCES) / pictures[i].name);
        ASSERT_GT(picture.size(), 10U) << pictures[i].name;
        // "GIF8" begins both GIF87a and GIF89a. Width and height follow the six-byte signature,
        // low byte first: 426 is stored as AA 01 in hex. The size check above covers these reads.
        EXPECT_EQ(std::string(picture.begin(), picture.begin() + 4), "GIF8") << pictures[i].name;
        EXPECT_EQ(picture[6] | picture[7] << 8, pictures[i].width) << pictures[i].name;
        EXPECT_EQ(picture[8] | picture[9] << 8, pictures[i].height) << pictures[i].name;

        const std::size_t entry = 4 + 281 * i;
        const std::string name(pack.begin() + static_cast<std::ptrdiff_t>(entry),
                               pack.begin() + static_cast<std::ptrdiff_t>(entry + 255));
        // The stored name ends at the first padding space, which works because none of these names
        // contains a space.
        EXPECT_EQ(name.substr(0, name.find(' ')), pictures[i].name);
        EXPECT_EQ(Int32At(pack, entry + 273), next);
        ASSERT_EQ(Int32At(pack, entry + 277), static_cast<std::int32_t>(picture.size()));
        EXPECT_TRUE(std::equal(picture.begin(), picture.end(), pack.begin() + next - 1)) << pictures[i].name;
        next += static_cast<std::int32_t>(picture.size());
    }
    // After the loop next is one past the last picture, counted from 1, so equality means nothing
    // follows it.
    EXPECT_EQ(pack.size(), static_cast<std::size_t>(next - 1));
}

} // namespace
} // namespace tervale::test
