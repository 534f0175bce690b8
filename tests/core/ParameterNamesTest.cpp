/*
 * Checks ParameterNames::nameOf against known indices, including repeated names and step names,
 * and that the first index past the table (192) and negative indices give an empty name.
 */
#include "core/ParameterNames.h"

#include <gtest/gtest.h>

TEST (ParameterNames, NamesTheHostParameters)
{
    struct Case { int index; const char* name; };
    const Case cases[] {
        { 0, "OCS1 Frequency" }, { 31, "OUTP Volume" }, { 74, "Shape Seq" }, { 78, "Shape Seq" },
        { 103, "Distortion" }, { 127, "Foot Cnt Dstn" }, { 128, "Seq 1 Step 1" },
        { 143, "Seq 1 Step 16" }, { 144, "Seq 2 Step 1" }, { 191, "Seq 4 Step 16" },
        { 192, "" }, { -1, "" },
    };

    // The index is streamed after each check so that a failure shows which case broke.
    for (const auto& c : cases)
        EXPECT_EQ (ParameterNames::nameOf (c.index), c.name) << c.index;
}
