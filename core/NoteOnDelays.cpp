/*
 * Stores each note-on's delay under its channel-and-note key, and returns it for that key's later
 * note-off.
 */
#include "core/NoteOnDelays.h"

void NoteOnDelays::timed (const juce::uint8* data, int size, double delayMs) noexcept
{
    if (const auto key = NoteKey::of (data, size); key >= 0 && NoteKey::isNoteOn (data))
        delays[(size_t) key] = delayMs;
}

double NoteOnDelays::delayOf (const juce::uint8* data, int size) const noexcept
{
    const auto key = NoteKey::of (data, size);
    // A velocity-0 note-on reads the delay here, as a note-off.
    return key >= 0 && ! NoteKey::isNoteOn (data) ? delays[(size_t) key].load() : 0.0;
}
