#pragma once

#include <juce_core/juce_core.h>

// The program category: byte 117 of a program record, named by the program displays, the bank
// page's category filter and the write dialog. Pure, any thread.
namespace ProgramCategories
{
    constexpr int recordByte = 117;
    constexpr int count = 26;

    // "- Not Assigned -" for 0 up to "Arpeggiator" for 25; an empty text for any other value.
    juce::String nameOf (int category);
}
