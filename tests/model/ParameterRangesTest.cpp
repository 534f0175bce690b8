/*
 * Checks the parameter range table through its two lookups: sampled indices against their expected
 * maximum and text type, with the index past the table and a negative one both giving zero, then
 * every index inside the table for a maximum from 1 to 255.
 */
#include "model/ParameterRanges.h"

#include <gtest/gtest.h>

TEST (ParameterRanges, MaximaAndTextTypes)
{
    struct Case { int index; int maximum; int textType; };
    const Case cases[] {
        { 0, 120, 0 }, { 30, 6, 30 }, { 34, 1, 34 }, { 56, 76, 56 }, { 59, 76, 59 },
        { 66, 250, 66 }, { 103, 199, 103 }, { 127, 68, 127 },
        { 128, 102, 567 }, { 143, 102, 567 }, { 144, 101, 567 }, { 191, 101, 567 },
        { 192, 127, 192 }, { 199, 127, 199 }, { 200, 0, 0 }, { -1, 0, 0 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.index);
        EXPECT_EQ (ParameterRanges::maximumOf (c.index), c.maximum);
        EXPECT_EQ (ParameterRanges::textTypeOf (c.index), c.textType);
    }
}

TEST (ParameterRanges, EveryMaximumFitsOneByteAndDividesSafely)
{
    for (int i = 0; i < ParameterRanges::tableSize; ++i)
    {
        EXPECT_GE (ParameterRanges::maximumOf (i), 1) << i;
        EXPECT_LT (ParameterRanges::maximumOf (i), 256) << i;
    }
}
