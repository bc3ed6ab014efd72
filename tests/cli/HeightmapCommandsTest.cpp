/*
 * Takes heights out of a level and back in through the heightmap commands and compares files byte
 * for byte. The fixture keeps the sample pair's bytes as they were made; an export and import must
 * bring them back, an import of other heights may change only the height block at the start of the
 * DAT file, and a refused import must change nothing. Pictures for the imports are built in
 * memory, some damaged on purpose. The last test compares the render command with the drawing code
 * called directly.
 */
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <string>

#include <sys/wait.h>

#include "CliRun.h"
#include "TempFolder.h"
#include "TestPng.h"
#include "heightmap/PngCodec.h"
#include "level/DatFormat.h"
#include "level/LevelFiles.h"
#include "mapview/MapPicture.h"
#include "shell/Host.h"

namespace tervale::test {
namespace {

namespace fs = std::filesystem;

// Standard output alone, byte for byte (RunCli reads text).
std::vector<std::uint8_t> CliOutputBytes(const std::string& arguments)
{
    // Messages on standard error are thrown away, so they cannot mix with the picture's bytes.
    const std::string command = std::string(TERVALE_CLI) + " " + arguments + " 2>/dev/null";
    FILE* pipe = ::popen(command.c_str(), "r");
    std::vector<std::uint8_t> bytes;
    std::array<std::uint8_t, 4096> buffer{};
    // A read may fill only part of the buffer, so just the bytes received are added; a read of 0
    // ends the loop.
    for (std::size_t got = 0; (got = std::fread(buffer.data(), 1, buffer.size(), pipe)) > 0;) {
        bytes.insert(bytes.end(), buffer.begin(), buffer.begin() + static_cast<std::ptrdiff_t>(got));
    }
    ::pclose(pipe);
    return bytes;
}

// A height is stored in two bytes, the low one first: 0x00, 0x04 is 0x0400, or 1024. The cast to
// 16 bits restores the sign of a negative height.
std::int16_t HeightInDat(const std::vector<std::uint8_t>& dat, int x, int y)
{
    const std::size_t at = level::dat::HeightOffset(x, y);
    return static_cast<std::int16_t>(dat[at] | dat[at + 1] << 8);
}

class HeightmapCommandsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(RunCli("sample " + Quoted(temp / "Sample") + " --seed 3").exitCode, 0);
        dat = ReadBytes(temp / "Sample.DAT");
        hdr = ReadBytes(temp / "Sample.HDR");
    }
    std::string Level() const { return Quoted(temp / "Sample"); }
    // Everything of the pair but the heights is as it was.
    void ExpectAllButHeightsKept() const
    {
        const auto now = ReadBytes(temp / "Sample.DAT");
        // std::equal below reads as many bytes from the old data as the new data has, so the sizes
        // must agree first.
        ASSERT_EQ(now.size(), dat.size());
        EXPECT_TRUE(
            std::equal(now.begin() + level::dat::HeightsSize, now.end(), dat.begin() + level::dat::HeightsSize));
        EXPECT_EQ(ReadBytes(temp / "Sample.HDR"), hdr);
    }
    TempFolder temp;
    std::vector<std::uint8_t> dat;
    std::vector<std::uint8_t> hdr;
};

TEST_F(HeightmapCommandsTest, ExportThenImportLeavesThePairByteIdentical)
{
    // No format option is given: the file's extension alone makes the second export raw words and
    // not a PNG.
    for (const std::string file : {"out.png", "out.r16"}) {
        const CliRun exported = RunCli("heightmap export " + Level() + " -o " + Quoted(temp / file));
        ASSERT_EQ(exported.exitCode, 0) << exported.output;
        const CliRun imported = RunCli("heightmap import " + Level() + " " + Quoted(temp / file));
        ASSERT_EQ(imported.exitCode, 0) << imported.output;
        const std::string depth = file == "out.png" ? "16-bit" : "16-bit raw";
        EXPECT_NE(imported.output.find("Imported heights from " + file + " (128 × 128, " + depth + ")"),
                  std::string::npos)
            << imported.output;
        // Both formats carry 16 bits for each height, enough for every height to come back
        // exactly.
        EXPECT_EQ(ReadBytes(temp / "Sample.DAT"), dat) << file;
        EXPECT_EQ(ReadBytes(temp / "Sample.HDR"), hdr) << file;
    }
}

TEST_F(HeightmapCommandsTest, StandardOutputGetsTheSameBytesAsAFile)
{
    for (const std::string options : {"", " --bits 8", " --raw"}) {
        // The name has no extension, so the options alone decide the format, as they must for
        // standard output.
        ASSERT_EQ(RunCli("heightmap export " + Level() + options + " -o " + Quoted(temp / "file")).exitCode, 0);
        const auto file = ReadBytes(temp / "file");
        // Rules out a match between two outputs that are empty or nearly so.
        ASSERT_GT(file.size(), 100U);
        EXPECT_EQ(CliOutputBytes("heightmap export " + Level() + options + " -o -"), file) << options;
    }
    // Raw data has no header: 128 × 128 words of 2 bytes make 32768 bytes.
    EXPECT_EQ(ReadBytes(temp / "file").size(), 2U * 128U * 128U); // the last was raw
}

TEST_F(HeightmapCommandsTest, ImportChangesOnlyTheHeights)
{
    // Sample column x − 1 holds 2 × (x − 1): with --max-height 512 the height is round(2(x − 1) × 512 / 255).
    WriteBytes(temp / "ramp.png", MakePng(128, 128, PngKind::Grey, 8, [](int x, int, int) { return unsigned(2 * x); }));
    const CliRun run = RunCli("heightmap import " + Level() + " " + Quoted(temp / "ramp.png") + " --max-height 512");
    ASSERT_EQ(run.exitCode, 0) << run.output;
    const auto now = ReadBytes(temp / "Sample.DAT");
    for (int x = 1; x <= 128; x += 9) {
        for (int y = 1; y <= 128; y += 11) {
            // The product is a whole number and only the last division is in floating point, so
            // nothing is cut off before rounding. Column 10 has the sample 18: 18 × 512 / 255 is
            // 36.14, and the height is 36.
            EXPECT_EQ(HeightInDat(now, x, y), std::lround(2 * (x - 1) * 512 / 255.0)) << x << "," << y;
        }
    }
    ExpectAllButHeightsKept();

    // With every sample at 65535, resampling from 1024 to 128 cannot change the value, so any one
    // cell will do for the check. Without --max-height full white becomes 1024.
    WriteBytes(temp / "big.png", MakePng(1024, 1024, PngKind::Grey, 16, [](int, int, int) { return 65535U; }));
    const CliRun big = RunCli("heightmap import " + Level() + " " + Quoted(temp / "big.png"));
    ASSERT_EQ(big.exitCode, 0) << big.output;
    EXPECT_NE(big.output.find("(1024 × 1024, 16-bit, resampled)"), std::string::npos) << big.output;
    EXPECT_EQ(HeightInDat(ReadBytes(temp / "Sample.DAT"), 77, 5), 1024);
    ExpectAllButHeightsKept();
}

TEST_F(HeightmapCommandsTest, BadHeightmapsFailAndLeaveThePairAsItWas)
{
    const auto good = MakePng(128, 128, PngKind::Grey, 16, [](int x, int, int) { return unsigned(x); });
    // Starts as a valid picture of one pixel, whose header is then changed to claim a width of
    // 40000 while the pixel data stays tiny.
    std::vector<std::uint8_t> wide = MakePng(1, 1, PngKind::Grey, 8, [](int, int, int) { return 0U; });
    for (int i = 0; i < 4; ++i) {
        // The width is in bytes 16 to 19, highest byte first: 40000 becomes 0, 0, 0x9C, 0x40.
        wide[static_cast<std::size_t>(16 + i)] = static_cast<std::uint8_t>(40000U >> (24 - 8 * i));
    }
    // The checksum covers the chunk's 4-byte type and its 13 bytes of data, 17 from offset 12, and
    // is stored at 29. It is worked out again so that the picture is refused for its size and not
    // for a wrong checksum.
    const std::uint32_t crc = PngCrc(wide.data() + 12, 17);
    for (int i = 0; i < 4; ++i) {
        wide[static_cast<std::size_t>(29 + i)] = static_cast<std::uint8_t>(crc >> (24 - 8 * i));
    }
    // The rows are a text file, a PNG cut off after 200 bytes, a kind of picture not accepted, the
    // oversized width, and raw data of 130 bytes. That last is 65 words, one more than the 64 of
    // an 8 × 8 map, so it is no square.
    const struct {
        std::string name;
        std::vector<std::uint8_t> bytes;
        std::string options;
        std::string says;
    } cases[] = {
        {"notes.png", {'h', 'i', '\n'}, "", "it is not a PNG file"},
        {"cut.png", {good.begin(), good.begin() + 200}, "", "the file ends before its picture does"},
        {"palette.png", MakePng(8, 8, PngKind::Palette, 4, [](int x, int, int) { return unsigned(x); }), "",
         "it is a palette picture"},
        {"wide.png", wide, "", "a picture of 40000 × 1 pixels is too large"},
        {"odd.bin", std::vector<std::uint8_t>(130, 0), " --raw",
         "a raw heightmap holds N × N 16-bit words, and 130 bytes is not 2 × N²"},
    };
    for (const auto& c : cases) {
        WriteBytes(temp / c.name, c.bytes);
        const CliRun run = RunCli("heightmap import " + Level() + " " + Quoted(temp / c.name) + c.options);
        EXPECT_EQ(run.exitCode, 1) << c.name;
        // The message must name the file by its full path before it gives the reason.
        EXPECT_NE(run.output.find((temp / c.name).string() + ": " + c.says), std::string::npos) << run.output;
        EXPECT_EQ(ReadBytes(temp / "Sample.DAT"), dat) << c.name;
        EXPECT_EQ(ReadBytes(temp / "Sample.HDR"), hdr) << c.name;
    }
    const CliRun folder = RunCli("heightmap import " + Level() + " " + Quoted(temp.Path()));
    EXPECT_EQ(folder.exitCode, 1);
    EXPECT_NE(folder.output.find("it is a folder, not a file"), std::string::npos) << folder.output;
    const CliRun raw8 = RunCli("heightmap export " + Level() + " --raw --bits 8 -o " + Quoted(temp / "x.r16"));
    EXPECT_EQ(raw8.exitCode, 2); // options that do not go together: a usage error
    EXPECT_FALSE(fs::exists(temp / "x.r16"));
    EXPECT_EQ(ReadBytes(temp / "Sample.DAT"), dat);
}

// The editor's "Export map picture..." draws with DrawMapPicture; it must give what render writes.
TEST_F(HeightmapCommandsTest, TheMapPictureIsWhatRenderWrites)
{
    for (const std::string mode : {"", " --landscape"}) {
        ASSERT_EQ(RunCli("render " + Level() + " --seed 5 -o " + Quoted(temp / "render.png") + mode).exitCode, 0);
        level::Level level;
        mapview::ColourCache cache;
        shell::SilentHost host;
        ASSERT_TRUE(level::LoadLevel((temp / "Sample").string(), level, cache, host, level::LoadMode::ReadOnly).ok);
        // Uses the same seed as the command, in a new source for each mode, because numbers
        // already drawn for one picture would change the next.
        shell::RandomSource random(5);
        mapview::MapImage image;
        // Without an option render must match the Unit mode, and with --landscape the Landscape
        // mode.
        mapview::DrawMapPicture(level, mode.empty() ? mapview::EditMode::Unit : mapview::EditMode::Landscape, random,
                                image);
        // Both sides must give the same file, so this compares the encoded bytes as well as the
        // pixels of the 512 × 512 picture.
        EXPECT_EQ(heightmap::EncodeRgbPng(image.RgbBytes(), 512, 512), ReadBytes(temp / "render.png")) << mode;
    }
}

} // namespace
} // namespace tervale::test
