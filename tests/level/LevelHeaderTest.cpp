/*
 * Checks how a level header behaves as check boxes, as texts and as file bytes. The first tests
 * drive a LevelHeader by clicks or loaded bytes and compare its mask texts with the mirrored
 * boxes. The others send texts through hdr::EncodeHeader, which gives either bytes or a problem
 * that names a control, and fill a header from raw bytes through hdr::ReadHeader. Rows, columns
 * and mask texts share one index order from 0 to 3.
 */
#include <gtest/gtest.h>

#include "level/HdrFormat.h"
#include "level/LevelHeader.h"

namespace tervale::level {
namespace {

constexpr int B = 0;
constexpr int R = 1;
constexpr int Y = 2;
constexpr int G = 3;

std::array<std::string, 4> Masks(const LevelHeader& header)
{
    return {header.MaskText(B), header.MaskText(R), header.MaskText(Y), header.MaskText(G)};
}

TEST(LevelHeaderTest, ClickMirrorsTheBoxAndRecomputesTheMasks)
{
    LevelHeader header;
    // Bit n of a row's mask stands for column n. A new header has its diagonal set, so row 2 gives
    // 1 << 2 = 4.
    EXPECT_EQ(Masks(header), (std::array<std::string, 4>{"1", "2", "4", "8"}));
    header.Click(B, R);
    EXPECT_TRUE(header.Checked(R, B));
    // Both rows change: row 0 gains bit 1 (1 + 2 = 3) and row 1 gains bit 0 (2 + 1 = 3).
    EXPECT_EQ(Masks(header), (std::array<std::string, 4>{"3", "3", "4", "8"}));
    header.Click(R, B);
    EXPECT_FALSE(header.Checked(B, R));
    EXPECT_EQ(Masks(header), (std::array<std::string, 4>{"1", "2", "4", "8"}));
    header.Click(G, G); // the diagonal never changes
    EXPECT_TRUE(header.Checked(G, G));
}

TEST(LevelHeaderTest, LoadingAllianceBytesRunsTheReactionsRowByRow)
{
    // In the first case, 6 checks columns 1 and 2 of row 0, then row 1's 0 takes column 1 back, so
    // row 0 ends at 1 + 4 = 5. Row 1 ends at 2 although its byte was 0: a text need not equal the
    // byte loaded for it.
    const struct {
        std::array<std::uint8_t, 4> bytes;
        std::array<std::string, 4> texts;
        bool blueRed;
        bool blueYellow;
    } cases[] = {
        // Red's byte, read after Blue's, decides Blue-Red; Yellow's bit 1 keeps Blue-Yellow.
        {{6, 0, 1, 0}, {"5", "2", "1", "0"}, false, true},
        {{3, 2, 4, 8}, {"1", "2", "4", "8"}, false, false},
        {{0, 0, 0, 0}, {"0", "0", "0", "0"}, false, false},
        {{15, 15, 15, 15}, {"15", "15", "15", "15"}, true, true},
    };
    for (const auto& c : cases) {
        LevelHeader header;
        // The order of the rows matters: where two bytes disagree about a shared box, the later
        // one decides.
        for (int row = 0; row < 4; ++row) {
            header.LoadAllianceByte(row, c.bytes[static_cast<std::size_t>(row)]);
        }
        EXPECT_EQ(Masks(header), c.texts) << int(c.bytes[0]) << "," << int(c.bytes[1]);
        EXPECT_EQ(header.Checked(B, R), c.blueRed);
        EXPECT_EQ(header.Checked(B, Y), c.blueYellow);
        for (int row = 0; row < 4; ++row) {
            for (int column = 0; column < 4; ++column) {
                EXPECT_EQ(header.Checked(row, column), header.Checked(column, row));
            }
        }
    }
}

TEST(HdrFormatTest, EncodesTextsWithTheirConversionRules)
{
    // A script must be a number as a whole, so "12abc" is refused, while a mask takes the leading
    // 12. Rounding comes before the range check: 255.5 becomes 256, which no byte can hold.
    const struct {
        const char* name;
        bool script; // else a mask
        std::string text;
        int expected; // -1: the save is refused
    } cases[] = {
        {"script number", true, "12", 12},
        {"script with blanks", true, " 200 ", 200},
        {"script half to even", true, "2.5", 2},
        {"script rounds above range", true, "255.5", -1},
        {"script empty", true, "", -1},
        {"script with letters", true, "12abc", -1},
        {"script hexadecimal", true, "&H1F", 31},
        {"script negative", true, "-1", -1},
        {"mask leading number", false, "12abc", 12},
        {"mask empty", false, "", 0},
        {"mask blanks inside", false, " 1 2\t", 12},
        {"mask exponent", false, "1e2x", 100},
        {"mask half to even", false, "3.5", 4},
        {"mask above range", false, "256", -1},
        {"mask octal", false, "&O17", 15},
    };
    for (const auto& c : cases) {
        LevelHeader header;
        if (c.script) {
            header.ScriptText(2) = c.text;
        } else {
            header.MaskText(3) = c.text;
        }
        // The 4 passed here comes back as byte 0. Script 2 lands in byte 2 and mask 3 in byte 7,
        // as the masks start at byte 4.
        const hdr::EncodedHeader encoded = hdr::EncodeHeader(header, 4);
        if (c.expected < 0) {
            ASSERT_TRUE(encoded.problem.has_value()) << c.name;
            EXPECT_EQ(encoded.problem->control, c.script ? "AIYellow" : "txtG") << c.name;
            EXPECT_EQ(encoded.problem->text, c.text) << c.name;
        } else {
            ASSERT_FALSE(encoded.problem.has_value()) << c.name;
            EXPECT_EQ(encoded.bytes[c.script ? 2U : 7U], c.expected) << c.name;
            EXPECT_EQ(encoded.bytes[0], 4) << c.name;
        }
    }
}

TEST(HdrFormatTest, ReadsScriptsAndMasksThroughOneCarriedByte)
{
    LevelHeader header;
    const std::vector<std::uint8_t> shortFile(90, 7); // ends after offset 89
    hdr::ReadHeader(shortFile, header);
    EXPECT_EQ(header.ScriptText(1), "7");
    EXPECT_EQ(header.ScriptText(3), "7"); // offset 91 is past the end: the last byte read stays

    LevelHeader empty;
    // With no byte to read, the carried value keeps its starting 0, which then fills scripts and
    // masks alike.
    hdr::ReadHeader({}, empty);
    EXPECT_EQ(empty.ScriptText(1), "0");
    EXPECT_EQ(Masks(empty), (std::array<std::string, 4>{"0", "0", "0", "0"}));
}

} // namespace
} // namespace tervale::level
