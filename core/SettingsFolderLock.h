#pragma once

#include <juce_core/juce_core.h>

// Keeps every other holder off one settings folder's files while it lives, in this process or
// another (two plug-ins in a project, the Standalone beside a plug-in, plug-ins a host runs in
// processes of their own), so that reading a file, merging and writing it back is one step. It
// locks the hidden file ".vorlan-lock" in the folder (made, with the folder, when missing); the
// system drops the lock of a process that ends, however it ends.
class SettingsFolderLock
{
public:
    // A holder does at most one read, merge and write of a file of a few hundred kilobytes.
    static constexpr int defaultWaitMs = 5000;

    // Waits at most waitMs for the other holder to let go. A holder that keeps the lock that long
    // is stuck: the caller then goes on without the lock rather than lose its own changes.
    explicit SettingsFolderLock (const juce::File& folder, int waitMs = defaultWaitMs);
    ~SettingsFolderLock();

    // False when the time ran out or the lock file could not be made, and for the empty file (no
    // settings folder: nothing to lock).
    bool isHeld() const;

private:
   #if JUCE_WINDOWS
    juce::InterProcessLock lock;
    bool held = false;
   #else
    int handle = -1;
   #endif

    JUCE_DECLARE_NON_COPYABLE (SettingsFolderLock)
};
