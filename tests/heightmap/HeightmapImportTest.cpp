/*
 * Builds PNG and raw files in memory, writes them to a temporary folder and checks what the
 * importer makes of them. Accepted files must give 128 × 128 heights in row order, each compared
 * with a value computed here from the formula that filled the picture, including the resampled
 * sizes. Refused ones must come back with ok false, and most are also checked for the reason in
 * the error text. The refusals cover bad contents, header sizes too large to load, paths that are
 * not regular files and maximum heights out of range.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>

#include <sys/stat.h>

#include "TempFolder.h"
#include "TestPng.h"
#include "heightmap/HeightmapImport.h"

namespace tervale::heightmap {
namespace {

using test::MakePng;
using test::PngKind;

// round(v × H / m), the mapping the heights must follow.
int Expected(double value, double maxValue, int maxHeight = 1024)
{
    // Halves round away from zero. An 8-bit sample of 200 gives 200 × 1024 / 255 = 803.1, so 803.
    return static_cast<int>(std::lround(value * maxHeight / maxValue));
}

// Where bilinear enlarging from n samples puts output sample o on the input.
double EnlargedPosition(int o, int n)
{
    // Sample centres are matched, not corners, hence the two halves. From 64 samples, output 1
    // lies at 1.5 × 0.5 - 0.5 = 0.25; output 0 would lie at -0.25 and output 127 at 63.25, so both
    // are held to the edge samples 0 and 63.
    return std::clamp((o + 0.5) * n / 128.0 - 0.5, 0.0, n - 1.0);
}

struct ImportCase {
    std::string name;
    std::vector<std::uint8_t> bytes;
    // The height that a full-scale sample becomes, passed to the importer and built into the
    // expected heights.
    int maxHeight;
    std::function<int(int x, int y)> height; // expected at sample column x, row y (0-based)
    std::string says;                        // the description's size and depth
};

TEST(HeightmapImportTest, PicturesOfEveryKindGiveTheHeightsTheyHold)
{
    // The inner lambda captures the value by copy, so it stays valid after the outer call returns.
    const auto constant = [](unsigned value) { return [value](int, int, int) { return value; }; };
    // The formulas are chosen so that a mistake shows. x × 512 + y differs in every cell and peaks
    // at 65151, within 16 bits, so swapped axes or bytes change heights. In alpha8.png the alpha
    // varies by row while the expected height does not, and in colour16.png it is 0 throughout:
    // alpha must have no effect. Colour is weighted 0.2126, 0.7152 and 0.0722, so the top left
    // pixel of colour8.png, (0, 0, 100), counts as 7.22 and gives height 29. The weights add up to
    // 1, so equal channels act as grey.
    const ImportCase cases[] = {
        {"grey16.png", MakePng(128, 128, PngKind::Grey, 16, [](int x, int y, int) { return unsigned(x * 512 + y); }),
         1024, [](int x, int y) { return Expected(x * 512 + y, 65535); }, "(128 × 128, 16-bit)"},
        {"grey16-512.png",
         MakePng(128, 128, PngKind::Grey, 16, [](int x, int y, int) { return unsigned(x * 512 + y); }), 512,
         [](int x, int y) { return Expected(x * 512 + y, 65535, 512); }, "(128 × 128, 16-bit)"},
        {"grey8.png", MakePng(128, 128, PngKind::Grey, 8, constant(200)), 1024,
         [](int, int) { return Expected(200, 255); }, "(128 × 128, 8-bit)"},
        {"grey1.png", MakePng(128, 128, PngKind::Grey, 1, [](int x, int y, int) { return unsigned((x + y) % 2); }),
         1024, [](int x, int y) { return (x + y) % 2 * 1024; }, "(128 × 128, 1-bit)"},
        {"alpha8.png",
         MakePng(128, 128, PngKind::GreyAlpha, 8,
                 [](int x, int y, int c) { return c == 0 ? unsigned(2 * x) : unsigned(y * 7 % 256); }),
         1024, [](int x, int) { return Expected(2 * x, 255); }, "(128 × 128, 8-bit)"},
        {"colour8.png",
         MakePng(128, 128, PngKind::Colour, 8,
                 [](int x, int y, int c) { return unsigned(c == 0   ? x
                                                           : c == 1 ? y
                                                                    : 100); }),
         1024, [](int x, int y) { return Expected(0.2126 * x + 0.7152 * y + 0.0722 * 100, 255); },
         "(128 × 128, 8-bit, colour)"},
        {"colour16.png",
         MakePng(128, 128, PngKind::ColourAlpha, 16,
                 [](int x, int y, int c) { return c == 3 ? 0U : unsigned(x * 400 + y); }),
         1024, [](int x, int y) { return Expected(x * 400 + y, 65535); }, "(128 × 128, 16-bit, colour)"},
        {"interlaced.png",
         MakePng(
             128, 128, PngKind::Grey, 16, [](int x, int y, int) { return unsigned(x + y * 500); }, true),
         1024, [](int x, int y) { return Expected(x + y * 500, 65535); }, "(128 × 128, 16-bit)"},
        // Enlarging a ramp across: bilinear keeps it a ramp.
        {"small.png", MakePng(64, 64, PngKind::Grey, 16, [](int x, int, int) { return unsigned(x * 1000); }), 1024,
         [](int x, int) { return Expected(1000 * EnlargedPosition(x, 64), 65535); }, "(64 × 64, 16-bit, resampled)"},
        // Shrinking a ramp down: every height is the mean of the eight rows it covers.
        {"large.png", MakePng(1024, 1024, PngKind::Grey, 16, [](int, int y, int) { return unsigned(y * 64); }), 1024,
         [](int, int y) { return Expected(64 * (8 * y + 3.5), 65535); }, "(1024 × 1024, 16-bit, resampled)"},
        {"constant256.png", MakePng(256, 256, PngKind::Grey, 8, constant(77)), 1024,
         [](int, int) { return Expected(77, 255); }, "(256 × 256, 8-bit, resampled)"},
        // Sizes that do not divide: the weights are fractions, a constant stays constant.
        {"constant300x50.png", MakePng(300, 50, PngKind::Grey, 16, constant(40000)), 1024,
         [](int, int) { return Expected(40000, 65535); }, "(300 × 50, 16-bit, resampled)"},
        {"one.png", MakePng(1, 1, PngKind::Grey, 16, constant(65535)), 300, [](int, int) { return 300; },
         "(1 × 1, 16-bit, resampled)"},
    };
    test::TempFolder temp;
    for (const ImportCase& c : cases) {
        test::WriteBytes(temp / c.name, c.bytes);
        const ImportedHeights imported = ReadHeightmap(temp / c.name, HeightmapFormat::Png, c.maxHeight);
        ASSERT_TRUE(imported.ok) << c.name << ": " << imported.error;
        EXPECT_EQ(DescribeImport(temp / c.name, imported), "Imported heights from " + c.name + " " + c.says);
        ASSERT_EQ(imported.Heights.size(), 128U * 128U);
        int wrong = 0;
        for (int y = 0; y < 128; ++y) {
            for (int x = 0; x < 128; ++x) {
                const int got = imported.Heights[static_cast<std::size_t>(y * 128 + x)];
                // The count goes up on mismatches alone, and just the first three are reported for
                // each picture, so a wrong mapping does not print 16384 failures.
                if (got != c.height(x, y) && ++wrong <= 3) {
                    ADD_FAILURE() << c.name << " at column " << x << ", row " << y << ": " << got << " instead of "
                                  << c.height(x, y);
                }
            }
        }
    }
}

TEST(HeightmapImportTest, RawFilesAreSquaresOfLittleEndianWords)
{
    test::TempFolder temp;
    const struct {
        // No size is stored in a raw file: the side follows from its length, 131072 bytes being
        // 65536 words and so 256 × 256. The larger case must be reduced to 128 × 128, and its
        // constant full-scale words must still give 1024.
        int side;
        std::function<unsigned(int x, int y)> word;
        std::function<int(int x, int y)> height;
    } cases[] = {
        {128, [](int x, int y) { return unsigned(x * 256 + y * 3); },
         [](int x, int y) { return Expected(x * 256 + y * 3, 65535); }},
        {256, [](int, int) { return 65535U; }, [](int, int) { return 1024; }},
    };
    for (const auto& c : cases) {
        std::vector<std::uint8_t> bytes;
        for (int y = 0; y < c.side; ++y) {
            for (int x = 0; x < c.side; ++x) {
                bytes.push_back(static_cast<std::uint8_t>(c.word(x, y) & 0xFFU));
                bytes.push_back(static_cast<std::uint8_t>(c.word(x, y) >> 8U));
            }
        }
        test::WriteBytes(temp / "in.raw", bytes);
        const ImportedHeights imported = ReadHeightmap(temp / "in.raw", FormatFromName(temp / "in.raw"));
        ASSERT_TRUE(imported.ok) << imported.error;
        // Width reports the side found in the file, not the 128 of the heights returned.
        EXPECT_EQ(imported.Width, c.side);
        for (int y = 0; y < 128; ++y) {
            for (int x = 0; x < 128; ++x) {
                ASSERT_EQ(imported.Heights[static_cast<std::size_t>(y * 128 + x)], c.height(x, y)) << x << "," << y;
            }
        }
    }
}

// A valid PNG whose header claims another size (its check value made to match).
std::vector<std::uint8_t> WithHeaderSize(std::vector<std::uint8_t> png, std::uint32_t width, std::uint32_t height)
{
    // In a PNG the header's width starts at byte 16 and its height at byte 20, both with the high
    // byte first: 20000 is stored as 0, 0, 0x4E, 0x20. The vector is taken by value, so the
    // caller's picture is left as it was.
    for (int i = 0; i < 4; ++i) {
        png[static_cast<std::size_t>(16 + i)] = static_cast<std::uint8_t>(width >> (24 - 8 * i));
        png[static_cast<std::size_t>(20 + i)] = static_cast<std::uint8_t>(height >> (24 - 8 * i));
    }
    // The check value covers the chunk's 4-byte type, from byte 12, and its 13 data bytes, and is
    // stored right after them at byte 29. It has to be computed after the new sizes are in place;
    // with a stale one the file could be refused as damaged before its size is looked at.
    const std::uint32_t crc = test::PngCrc(png.data() + 12, 17);
    for (int i = 0; i < 4; ++i) {
        png[static_cast<std::size_t>(29 + i)] = static_cast<std::uint8_t>(crc >> (24 - 8 * i));
    }
    return png;
}

TEST(HeightmapImportTest, BadFilesAreRefusedWithTheNameAndTheReason)
{
    test::TempFolder temp;
    const std::vector<std::uint8_t> good =
        MakePng(128, 128, PngKind::Grey, 16, [](int x, int y, int) { return unsigned(x * y); });
    // Grey with alpha at 16 bits takes 4 bytes a pixel, which the size of heavy.png below depends
    // on. The real picture is one pixel, so the large claims cost no memory here.
    const std::vector<std::uint8_t> tiny = MakePng(1, 1, PngKind::GreyAlpha, 16, [](int, int, int) { return 5U; });
    std::vector<std::uint8_t> damaged = good;
    // XOR with a nonzero value is sure to change the byte, and the length stays the same, so this
    // differs from the truncated case.
    damaged[damaged.size() / 2] ^= 0x55U;
    const std::string text = "P2 128 128 255\n";
    const struct {
        std::string name;
        std::vector<std::uint8_t> bytes;
        std::string says;
    } cases[] = {
        {"text.png", {text.begin(), text.end()}, "it is not a PNG file"},
        {"empty.png", {}, "it is not a PNG file"},
        {"truncated.png",
         {good.begin(), good.begin() + static_cast<std::ptrdiff_t>(good.size() / 2)},
         "the file ends before its picture does"},
        {"damaged.png", damaged, "the PNG is damaged"},
        {"palette.png", MakePng(128, 128, PngKind::Palette, 8, [](int x, int, int) { return unsigned(x); }),
         "it is a palette picture"},
        {"wide.png", WithHeaderSize(tiny, 20000, 10), "a picture of 20000 × 10 pixels is too large"},
        {"huge.png", WithHeaderSize(tiny, 0x7FFFFFFFU, 0x7FFFFFFFU), "2147483647 × 2147483647 pixels is too large"},
        // Within the sides, but 16384 × 16384 × 4 bytes of grey + alpha is 1 GiB.
        {"heavy.png", WithHeaderSize(tiny, 16384, 16384), "16384 × 16384 pixels is too large"},
        {"odd.r16", std::vector<std::uint8_t>(1000, 0), "1000 bytes is not 2 × N²"},
        {"empty.raw", {}, "0 bytes is not 2 × N²"},
    };
    for (const auto& c : cases) {
        test::WriteBytes(temp / c.name, c.bytes);
        const ImportedHeights imported = ReadHeightmap(temp / c.name, FormatFromName(temp / c.name));
        EXPECT_FALSE(imported.ok) << c.name;
        // The full path must be in the message, not just the file's name.
        EXPECT_NE(imported.error.find((temp / c.name).string()), std::string::npos) << imported.error;
        EXPECT_NE(imported.error.find(c.says), std::string::npos) << imported.error;
        EXPECT_TRUE(imported.Heights.empty());
    }
}

TEST(HeightmapImportTest, FoldersPipesAndDevicesAreRefusedWithoutWaiting)
{
    test::TempFolder temp;
    // Opening a pipe for reading normally blocks until a writer appears, and none does here;
    // /dev/zero has no end to read to. An importer that opened or read these like plain files
    // would hang the test instead of failing it.
    ASSERT_EQ(::mkfifo((temp / "pipe.png").c_str(), 0600), 0);
    const struct {
        std::filesystem::path file;
        std::string says;
    } cases[] = {
        {temp.Path(), "it is a folder, not a file"},
        {temp / "pipe.png", "it is a named pipe, not a file"},
        {"/dev/zero", "it is a device, not a file"},
        {temp / "missing.png", "No such file"},
    };
    for (const auto& c : cases) {
        // The format is given outright, as the folder and the device have no extension to tell it
        // by. Both formats must give the same reason.
        for (const HeightmapFormat format : {HeightmapFormat::Png, HeightmapFormat::Raw}) {
            const ImportedHeights imported = ReadHeightmap(c.file, format);
            EXPECT_FALSE(imported.ok);
            EXPECT_NE(imported.error.find(c.says), std::string::npos) << imported.error;
        }
    }
}

TEST(HeightmapImportTest, TheMaximumHeightMustBeAHeight)
{
    test::TempFolder temp;
    test::WriteBytes(temp / "in.png", MakePng(4, 4, PngKind::Grey, 8, [](int, int, int) { return 1U; }));
    // The picture itself is valid, so the maximum is the sole cause for refusal. Values from 1 to
    // 1024 make sense; 0 and 1025 lie just outside and must be refused, not clamped.
    for (const int maxHeight : {0, -3, 1025}) {
        EXPECT_FALSE(ReadHeightmap(temp / "in.png", HeightmapFormat::Png, maxHeight).ok) << maxHeight;
    }
}

} // namespace
} // namespace tervale::heightmap
