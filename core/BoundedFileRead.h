#pragma once

#include <juce_core/juce_core.h>

#include <optional>

// Reading a file whose size cannot be trusted: a device or a pipe reports none, so a reader that
// believed the size would read for ever.
namespace BoundedFileRead
{
    // The file's bytes, at most limit + 1 of them: a block longer than limit means the file
    // holds more. Nothing for a folder or a file that cannot be opened.
    std::optional<juce::MemoryBlock> readAtMost (const juce::File& file, juce::int64 limit);

    // True for a plain file (or a link to one), told without opening it: opening a named pipe
    // waits until something writes to it.
    bool isRegularFile (const juce::File& file);
}
