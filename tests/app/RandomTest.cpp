#include "app/Random.h"
#include <gtest/gtest.h>

TEST(Random15, FromStateOneGivesTheKnownSequenceAndReseedsRepeat)
{
    SeedRandom15(1);
    const int nExpected[] = { 41, 18467, 6334, 26500, 19169, 15724 };
    for (int n : nExpected) EXPECT_EQ(Random15(), n);

    // Reseeding restarts the sequence; results stay within 15 bits for a state that wraps.
    SeedRandom15(0xFFFFFFFFu);
    const int nFirst = Random15(), nSecond = Random15();
    SeedRandom15(0xFFFFFFFFu);
    EXPECT_EQ(Random15(), nFirst);
    EXPECT_EQ(Random15(), nSecond);
    for (int i = 0; i < 1000; ++i)
    {
        const int n = Random15();
        ASSERT_GE(n, 0);
        ASSERT_LE(n, RANDOM15_MAX);
    }
}
