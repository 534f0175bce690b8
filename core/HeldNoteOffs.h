#pragma once

#include "core/NoteKey.h"

#include <juce_core/juce_core.h>

#include <array>
#include <atomic>
#include <cstdint>

// The note-offs that a full room for the host's calls (DeferredHostWork) holds back: a full room
// sends the host's thru on at once, which would put a note-off on the cable ahead of the
// note-on it ends where that note-on still waits in the room. So the room marks where each
// forwarded note-on waits, per lane and key, and a note-off of a key with a note-on still waiting
// is held here until whoever takes the room has sent every note-on of that key that waits. All
// held for one key leave together, as many as were held, with the bytes of the latest: a key
// struck again meanwhile may be cut short, but no note hangs.
//
// Audio threads mark and hold without the state lock; the taker sends with it. Nothing here
// allocates, and no side waits for the other.
class HeldNoteOffs
{
public:
    static constexpr int numLanes = 2;

    // Each lane's place up to which everything it kept is done.
    using Done = std::array<std::uint64_t, numLanes>;

    // The lane's owner, audio thread: a forwarded event now waits in that lane at place.
    void forwardedInLane (int lane, const juce::uint8* data, int size, std::uint64_t place) noexcept;

    // Any audio thread: holds a note-off (or a note-on of velocity 0) that a full room would send
    // at once, where a note-on of its channel and key still waits; false where it holds nothing.
    bool hold (const juce::uint8* data, int size, const Done& done) noexcept;

    // With the state lock held, after a take of the room: sends (data, size) each held note-off
    // whose key has no note-on waiting any more.
    template <typename Send>
    void sendDue (const Done& done, Send&& send);

private:
    struct Held
    {
        std::atomic<int> count { 0 };
        std::atomic<int> statusAndVelocity { 0 };   // of the latest held
    };

    bool noteOnWaits (int key, const Done& done) const noexcept;

    // How many note-offs of the key to send now, and their bytes; 0 where none is due.
    int takeDue (int key, const Done& done, std::array<juce::uint8, 3>& bytes) noexcept;

    std::array<std::array<std::atomic<std::uint64_t>, NoteKey::numKeys>, numLanes> noteOnPlaces {};
    std::array<Held, NoteKey::numKeys> held;
    std::atomic<int> numHeld { 0 };
};

template <typename Send>
void HeldNoteOffs::sendDue (const Done& done, Send&& send)
{
    if (numHeld.load() == 0)
        return;

    std::array<juce::uint8, 3> bytes {};

    for (int key = 0; key < NoteKey::numKeys; ++key)
        for (auto count = takeDue (key, done, bytes); count > 0; --count)
            send (bytes.data(), (int) bytes.size());
}
