#pragma once

#include <juce_core/juce_core.h>

// The range table of the host-parameter index space 0 to 199: the value that stands for host value
// 1.0, and the text type that ParDes formats the value with.
namespace ParameterRanges
{
    constexpr int tableSize = 200;
    constexpr int numHostParameters = 192;
    constexpr int sequencerTextType = 567;

    juce::int16 maximumOf (int index);    // 0 outside the table
    juce::int16 textTypeOf (int index);   // 0 outside the table
}
