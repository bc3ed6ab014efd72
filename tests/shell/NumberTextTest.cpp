/*
 * Pins down how typed text becomes numbers and bytes. ParseNumber rejects text that is not a
 * number as a whole, LeadingNumber takes what it can from the front and falls back to 0, and
 * RoundHalfEven and ToByte settle the final whole value.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "shell/NumberText.h"

namespace tervale::shell {
namespace {

TEST(NumberTextTest, RoundsHalvesToEven)
{
    // Ties go to the even neighbour, so 1.5 and 2.5 both give 2, and 229.5 gives 230.
    const std::pair<double, double> cases[] = {{0.5, 0.0}, {1.5, 2.0}, {2.5, 2.0},     {3.5, 4.0},    {-2.5, -2.0},
                                               {2.4, 2.0}, {2.6, 3.0}, {255.5, 256.0}, {229.5, 230.0}};
    for (const auto& [value, rounded] : cases) {
        EXPECT_EQ(RoundHalfEven(value), rounded) << value;
    }
}

TEST(NumberTextTest, WholeTextMustBeANumber)
{
    // Outer blanks are allowed, inner ones are not. D works as an exponent mark like e, so "2D2"
    // is 200; &H and &o introduce hexadecimal and octal digits.
    const struct {
        const char* text;
        std::optional<double> value;
    } cases[] = {
        {"12", 12.0},          {"  7 ", 7.0},       {"-3", -3.0},          {"+4.5", 4.5},
        {".5", 0.5},           {"1e3", 1000.0},     {"2D2", 200.0},        {"&HFF", 255.0},
        {"&o17", 15.0},        {"", std::nullopt},  {"   ", std::nullopt}, {"12abc", std::nullopt},
        {"1 2", std::nullopt}, {".", std::nullopt}, {"e5", std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ParseNumber(c.text), c.value) << '"' << c.text << '"';
    }
}

TEST(NumberTextTest, LeadingNumberIsReadLeniently)
{
    // Blanks, tabs and line breaks between digits are skipped, so " 1\t2\n3 x" gives 123. An
    // exponent mark without digits is dropped: "7e" is 7, but "7e1z" is 70.
    const struct {
        const char* text;
        double value;
    } cases[] = {
        {"12abc", 12.0}, {"", 0.0},       {"abc", 0.0}, {" 1\t2\n3 x", 123.0}, {"4.5.6", 4.5}, {"7e", 7.0},
        {"7e1z", 70.0},  {"&H1Fg", 31.0}, {"&H", 0.0},  {"-8", -8.0},          {"1,5", 1.0},   {"3 . 5", 3.5},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(LeadingNumber(c.text), c.value) << '"' << c.text << '"';
    }
}

TEST(NumberTextTest, ToByteAcceptsOnlyWhatRoundsIntoZeroTo255)
{
    // The range applies after rounding: -0.4 becomes 0 and passes, while 255.5 becomes 256 and is
    // refused.
    EXPECT_EQ(ToByte(2.5), 2);
    EXPECT_EQ(ToByte(-0.4), 0);
    EXPECT_EQ(ToByte(255.4), 255);
    EXPECT_EQ(ToByte(255.5), std::nullopt);
    EXPECT_EQ(ToByte(-0.6), std::nullopt);
    EXPECT_EQ(ToByte(HUGE_VAL), std::nullopt);
}

} // namespace
} // namespace tervale::shell
