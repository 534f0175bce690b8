#pragma once

#include <juce_core/juce_core.h>

#include <optional>

// The two blocks the host keeps in its project: the bank chunk (all 128 host programs) and the
// program chunk (the current host program). Raw bytes: a header text, a version text, records.
namespace StateChunks
{
    constexpr int bankHeaderSize = 27;      // "ViroduvPluginBank" "Version100"
    constexpr int programHeaderSize = 31;   // "ViroduvPluginSettings" "Version100"
    constexpr int bankChunkSize = 26651;
    constexpr int programChunkSize = 239;

    // The bank chunk of 128 records taken from bankData (0 where it is short).
    juce::MemoryBlock writeBank (const juce::Array<juce::uint8>& bankData);

    juce::MemoryBlock writeProgram (const juce::Array<juce::uint8>& record);

    // The whole records a bank chunk holds (all 128, or fewer when it is cut short), or nothing
    // when the leading text does not match. Any version text is accepted.
    std::optional<juce::Array<juce::uint8>> readBank (const void* data, int size);

    // The one record of a program chunk, or nothing when the text does not match or the record
    // is incomplete.
    std::optional<juce::Array<juce::uint8>> readProgram (const void* data, int size);
}
