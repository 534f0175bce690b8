#pragma once

#include <juce_core/juce_core.h>

// A note message's channel and note as one number, channel * 128 + note, for tables of every key.
namespace NoteKey
{
    constexpr int numKeys = 16 * 128;

    // The key of a note-on or note-off (three bytes, both data bytes below 128); -1 for any other message.
    inline int of (const juce::uint8* data, int size) noexcept
    {
        if (size != 3 || (data[0] & 0xE0) != 0x80 || data[1] > 0x7F || data[2] > 0x7F)
            return -1;

        return (data[0] & 0x0F) * 128 + data[1];
    }

    // Whether a note message starts a note: a note-on of velocity 0 ends one.
    inline bool isNoteOn (const juce::uint8* data) noexcept
    {
        return (data[0] & 0xF0) == 0x90 && data[2] > 0;
    }

    inline int channelOf (int key) noexcept    { return key / 128 + 1; }
    inline int noteOf (int key) noexcept       { return key % 128; }
}
