#pragma once

#include "core/Platform.h"

#include <juce_core/juce_core.h>

#include <optional>

// One instance's view of the settings folder that every instance shares: the settings, port and
// bank files. Each file is read once at start-up; writing the settings or the bank file keeps
// what other instances wrote meanwhile (only what this instance changed since is written, and
// nothing at all when that leaves the file as it is). Every read, merge and write of a file runs
// under the platform's lock on the folder, so instances in other processes that write at the
// same moment still merge over each other's files. Where the platform has no settings folder
// (the empty file, as in a build step) nothing is read or written. Message thread only.
class StateFiles
{
public:
    explicit StateFiles (const Platform& platform);

    juce::File settingsFile() const;
    juce::File portFile() const;
    juce::File bankFile() const;

    // Start-up: removes what writes cut off in an earlier run left behind.
    void removeLeftoverTemporaries() const;

    // The 50 slots of the settings file, or the defaults (written when the file is missing).
    juce::StringArray loadSettings();

    // Writes the slots merged with the file as it is now; false when that failed.
    bool saveSettings (const juce::StringArray& slots);

    // The saved input and output names, written first from names when the file is missing or
    // too short to hold any; nothing when it holds none.
    std::optional<std::pair<juce::String, juce::String>> loadPortNames (const juce::StringArray& names);

    // Writes the names this instance changed since it read the file; another instance's choice of
    // a port this one left alone stays. False when that failed.
    bool savePortNames (const juce::StringArray& names);

    // The bank file's image when it holds exactly one, otherwise fallback (the file moved aside).
    juce::MemoryBlock loadBankImage (const juce::MemoryBlock& fallback);

    // Writes the image merged with the file as it is now; false when it was not written.
    bool saveBankImage (const juce::MemoryBlock& image);

private:
    // savePortNames without taking the folder's lock; the caller holds it.
    bool writePortNames (const juce::StringArray& names);

    bool write (const juce::File& file, const juce::MemoryBlock& bytes, size_t bufferSize) const;
    std::optional<juce::MemoryBlock> read (const juce::File& file) const;

    bool hasFolder() const;

    const Platform& platform;
    juce::StringArray settingsAsRead;
    juce::StringArray portsAsRead;
    juce::MemoryBlock bankAsRead;
    bool bankFileMayBeReplaced = true;     // false while a rejected bank file could not be kept

    JUCE_DECLARE_NON_COPYABLE (StateFiles)
};
