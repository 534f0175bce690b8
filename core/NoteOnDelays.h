#pragma once

#include "core/NoteKey.h"

#include <juce_core/juce_core.h>

#include <array>
#include <atomic>

// How much later than played each on-screen note-on was timed, behind what it follows (see
// CableOrder), so that its note-off is timed as much later and the note sounds for as long as the
// key was held. Any thread; never waits or allocates.
class NoteOnDelays
{
public:
    // The message was timed delayMs later than played; only a note-on is kept.
    void timed (const juce::uint8* data, int size, double delayMs) noexcept;

    // How much later than played a note-off is to be timed: as much as the note-on of its key
    // last was; 0 for any other message.
    double delayOf (const juce::uint8* data, int size) const noexcept;

private:
    std::array<std::atomic<double>, NoteKey::numKeys> delays {};
};
