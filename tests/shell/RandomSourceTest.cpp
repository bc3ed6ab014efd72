#include <gtest/gtest.h>

#include <cmath>

#include "shell/RandomSource.h"

namespace tervale::shell {
namespace {

TEST(RandomSourceTest, ASeedGivesTheSameNumbersEverywhere)
{
    RandomSource random(42);
    std::vector<float> first;
    for (int i = 0; i < 1000; ++i) {
        const float value = random.Next();
        ASSERT_GE(value, 0.0F);
        ASSERT_LT(value, 1.0F);
        first.push_back(value);
    }
    // Pinned values: a change of generator or of the mapping to floats would
    // change every level the generator makes from a seed.
    EXPECT_EQ(static_cast<std::uint32_t>(first[0] * 16777216.0F), 12776827U);
    EXPECT_EQ(static_cast<std::uint32_t>(first[999] * 16777216.0F), 6159938U);

    random.Seed(42);
    for (const float expected : first) {
        ASSERT_EQ(random.Next(), expected);
    }
}

TEST(RandomSourceTest, ScriptedNumbersComeFirst)
{
    RandomSource random(1);
    RandomSource reference(1);
    random.Script({0.25F, 0.99999994F});
    EXPECT_EQ(random.NextInt(10), 2);
    EXPECT_EQ(random.NextInt(10), 9); // never n itself, even for the largest float below 1
    EXPECT_EQ(random.Next(), reference.Next());
    EXPECT_EQ(random.DrawCount(), 3U);
}

TEST(RandomSourceTest, NextIntIsTheFloorOfTheDrawTimesN)
{
    for (const int n : {1, 2, 10, 15, 128, 1000, 65536}) {
        RandomSource whole(99);
        RandomSource real(99);
        for (int i = 0; i < 5000; ++i) {
            ASSERT_EQ(whole.NextInt(n), static_cast<int>(std::floor(static_cast<double>(real.Next()) * n))) << n;
        }
    }
}

TEST(RandomSourceTest, NextBelowComparesTheDrawExactly)
{
    // At each draw's own value the answer flips: r < r is false, r < the next
    // float above r is true.
    RandomSource reference(7);
    RandomSource atValue(7);
    RandomSource above(7);
    for (int i = 0; i < 10000; ++i) {
        const float r = reference.Next();
        ASSERT_FALSE(atValue.NextBelow(r)) << i;
        ASSERT_TRUE(above.NextBelow(std::nextafter(r, 2.0F))) << i;
    }
    EXPECT_EQ(atValue.DrawCount(), 10000U);

    RandomSource scripted(1);
    scripted.Script({0.25F, 0.25F});
    EXPECT_FALSE(scripted.NextBelow(0.25F));
    EXPECT_TRUE(scripted.NextBelow(0.5F));
    EXPECT_EQ(scripted.DrawCount(), 2U);
}

} // namespace
} // namespace tervale::shell
