#pragma once

#include <juce_core/juce_core.h>

// The settings file "rudiruzove.dat": every slot written as "^|" value "|^", nothing between the
// groups and nothing after the last one. Pure functions over bytes.
namespace SettingsFile
{
    constexpr int numFileSlots = 50;

    // The 50 default slots.
    juce::StringArray defaultSlots();

    // The file text of the slots: "^|" value "|^" for each, in slot order.
    juce::String joinSettingsText (const juce::StringArray& slots);

    // The file's bytes: the text as UTF-8 without byte-order mark, line feeds as CR LF.
    juce::MemoryBlock write (const juce::StringArray& slots);

    // Exactly 50 slots from a file's bytes (UTF-8, or UTF-16 after its byte-order mark): the first
    // 50 fields, "0" for those a short file lacks, or the defaults when it holds two fields or fewer.
    juce::StringArray read (const void* data, size_t size);

    // A slot read as a decimal integer: leading white space skipped, an optional sign, the digits
    // up to the first other character; 0 without digits; beyond the int range it saturates.
    int slotValue (const juce::String& slot);
}
