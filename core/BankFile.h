#pragma once

#include <juce_core/juce_core.h>

#include <optional>

// Reading the bank file "dataevl.evl", one bank image with no header.
namespace BankFile
{
    struct Loaded
    {
        std::optional<juce::MemoryBlock> image;     // only a file of exactly one image
        bool mayBeReplaced = true;                  // false: a rejected file could not be kept
    };

    // Reads the bank file whole. A file of any other size, or one that cannot be read, is never
    // used and never lost: it is moved aside to "<name>-rejected<ext>" (numbered when that exists).
    Loaded load (const juce::File& file);
}
