/*
 * Checks that editorSizeForDisplayWidth picks the editor size from the display's user-area width,
 * with an unknown width getting the largest size.
 */
#include "core/EditorSize.h"

#include <gtest/gtest.h>

TEST (EditorSize, ChosenByTheDisplaysUserAreaWidth)
{
    struct Case { std::optional<int> width; int w, h; };
    // Each step is tested at both edges, e.g. 1029 still gives 964×516 while 1030 gives 1124×602.
    const Case cases[] {
        { 800, 964, 516 }, { 1029, 964, 516 }, { 1030, 1124, 602 }, { 1159, 1124, 602 },
        { 1160, 1205, 645 }, { 1280, 1205, 645 }, { 1290, 1365, 731 }, { 1409, 1365, 731 },
        { 1410, 1526, 817 }, { 1599, 1526, 817 }, { 1600, 1607, 860 }, { 3840, 1607, 860 },
        { std::nullopt, 1607, 860 },
    };

    for (const auto& c : cases)
    {
        // A missing width shows as -1 in the trace.
        SCOPED_TRACE (c.width.value_or (-1));
        EXPECT_EQ (editorSizeForDisplayWidth (c.width), juce::Point<int> (c.w, c.h));
    }
}
