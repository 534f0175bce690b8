/*
 * Updates per-key note-on counts and per-channel pedal state from each message; counts saturate at
 * 255 and never drop below zero.
 */
#include "core/HeldNotes.h"

void HeldNotes::follow (const juce::uint8* data, int size) noexcept
{
    // A sustain value of 64 or above means down; below means up.
    if (size >= 3 && (data[0] & 0xF0) == 0xB0 && data[1] == sustainPedal)
        pedalDown[(size_t) (data[0] & 0x0F)] = data[2] >= 64;

    const auto key = NoteKey::of (data, size);

    if (key < 0)
        return;

    auto& count = counts[(size_t) key];

    if (NoteKey::isNoteOn (data))
        count = (juce::uint8) juce::jmin (255, count + 1);
    else if (count > 0)
        --count;
}

bool HeldNotes::endsAHeldNote (const juce::uint8* data, int size) const noexcept
{
    const auto key = NoteKey::of (data, size);
    return key >= 0 && ! NoteKey::isNoteOn (data) && counts[(size_t) key] > 0;
}
