#include "core/HeldNoteOffs.h"

namespace
{
// The key of a note-on, or of a note-off where noteOn is false (a note-on of velocity 0 is one);
// -1 for any other message.
int keyOf (const juce::uint8* data, int size, bool noteOn) noexcept
{
    const auto key = NoteKey::of (data, size);
    return key >= 0 && NoteKey::isNoteOn (data) == noteOn ? key : -1;
}
}

void HeldNoteOffs::forwardedInLane (int lane, const juce::uint8* data, int size, std::uint64_t place) noexcept
{
    const auto key = keyOf (data, size, true);

    if (key >= 0)
        noteOnPlaces[(size_t) lane][(size_t) key].store (place, std::memory_order_release);
}

bool HeldNoteOffs::hold (const juce::uint8* data, int size, const Done& done) noexcept
{
    const auto key = keyOf (data, size, false);

    if (key < 0 || ! noteOnWaits (key, done))
        return false;

    // The bytes first, so that a taker that sees the count sees them too.
    auto& entry = held[(size_t) key];
    entry.statusAndVelocity.store (data[0] << 8 | data[2]);
    ++entry.count;
    ++numHeld;
    return true;
}

bool HeldNoteOffs::noteOnWaits (int key, const Done& done) const noexcept
{
    for (size_t lane = 0; lane < noteOnPlaces.size(); ++lane)
        if (noteOnPlaces[lane][(size_t) key].load (std::memory_order_acquire) > done[lane])
            return true;

    return false;
}

int HeldNoteOffs::takeDue (int key, const Done& done, std::array<juce::uint8, 3>& bytes) noexcept
{
    auto& entry = held[(size_t) key];
    const auto count = entry.count.load();

    if (count == 0 || noteOnWaits (key, done))
        return 0;

    const auto statusAndVelocity = entry.statusAndVelocity.load();
    bytes = { (juce::uint8) (statusAndVelocity >> 8), (juce::uint8) NoteKey::noteOf (key), (juce::uint8) (statusAndVelocity & 0x7F) };

    // An audio thread holding one more meanwhile leaves it for the next take.
    entry.count -= count;
    numHeld -= count;
    return count;
}
