#include "core/HeldNotes.h"

namespace
{
// The place (channel * 128 + note) of a note-on or note-off, or -1 for any other message.
int keyOf (const juce::uint8* data, int size)
{
    if (size < 3 || (data[0] & 0xE0) != 0x80 || data[1] > 0x7F)
        return -1;

    return (data[0] & 0x0F) * 128 + data[1];
}

bool isNoteOn (const juce::uint8* data)
{
    return (data[0] & 0xF0) == 0x90 && data[2] > 0;
}
}

void HeldNotes::follow (const juce::uint8* data, int size) noexcept
{
    if (size >= 3 && (data[0] & 0xF0) == 0xB0 && data[1] == sustainPedal)
        pedalDown[(size_t) (data[0] & 0x0F)] = data[2] >= 64;

    const auto key = keyOf (data, size);

    if (key < 0)
        return;

    auto& count = counts[(size_t) key];

    if (isNoteOn (data))
        count = (juce::uint8) juce::jmin (255, count + 1);
    else if (count > 0)
        --count;
}

bool HeldNotes::endsAHeldNote (const juce::uint8* data, int size) const noexcept
{
    const auto key = keyOf (data, size);
    return key >= 0 && ! isNoteOn (data) && counts[(size_t) key] > 0;
}
