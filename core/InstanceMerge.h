#pragma once

#include <juce_core/juce_core.h>

// Several plug-in instances share one settings folder. When one writes its files it keeps what
// the others wrote meanwhile: each unit (a program record, a combo, a user waveshape, a settings
// slot) comes from this instance where it changed the unit since it read the files, and from the
// file as it is now everywhere else. Pure functions over bytes and slots.
namespace InstanceMerge
{
    // Bank images of BankImage::size bytes: base as read at start-up, theirs the file as it is
    // now, ours this instance's banks. A program record is its data and its name together.
    juce::MemoryBlock bankImages (const juce::MemoryBlock& base, const juce::MemoryBlock& theirs,
                                  const juce::MemoryBlock& ours);

    // Settings slots (or the port file's names), as many as ours holds: a slot beyond the end of
    // base or theirs reads as the empty text, and one beyond the end of ours is left out.
    juce::StringArray settingsSlots (const juce::StringArray& base, const juce::StringArray& theirs,
                                     const juce::StringArray& ours);
}
