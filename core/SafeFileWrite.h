#pragma once

#include <juce_core/juce_core.h>

// Replaces a file's contents without ever leaving it half written: the bytes go to a hidden
// temporary file in the same folder, which is then renamed over the old file.
namespace SafeFileWrite
{
    // Creates missing folders. True when the whole block reached the target; on false the old
    // file (if any) is untouched and no temporary file is left behind.
    bool replaceContents (const juce::File& target, const juce::MemoryBlock& bytes, size_t bufferSize);

    // Deletes the temporary files that writes to target left when they were cut off (the process
    // killed mid-write). Younger ones may belong to another process writing right now and stay.
    void removeLeftovers (const juce::File& target, juce::RelativeTime minimumAge);
}
