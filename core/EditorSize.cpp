/*
 * Picks the editor size from the display's user-area width, taking the largest size when no width
 * is known.
 */
#include "core/EditorSize.h"

juce::Point<int> editorSizeForDisplayWidth (std::optional<int> userAreaWidth)
{
    struct Step { int minimumWidth; juce::Point<int> size; };

    static constexpr Step steps[] {
        { 1600, { 1607, 860 } },
        { 1410, { 1526, 817 } },
        { 1290, { 1365, 731 } },
        { 1160, { 1205, 645 } },
        { 1030, { 1124, 602 } },
    };

    if (! userAreaWidth.has_value())
        return { 1607, 860 };

    // The steps run widest first, so a width of 1300 stops at 1290 and gives 1365 by 731.
    for (const auto& step : steps)
        if (*userAreaWidth >= step.minimumWidth)
            return step.size;

    return { 964, 516 };
}
