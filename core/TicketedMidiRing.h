#pragma once

#include "core/MidiOrigin.h"

#include <juce_core/juce_core.h>

#include <cstdint>

// Timed MIDI messages on their way to a sending thread, each with its ticket: its place in the
// order given across all the rings of one sender. The room is reserved in advance; one writer at a
// time and one reader, and neither ever waits for the other.
class TicketedMidiRing
{
public:
    struct Header
    {
        std::uint64_t ticket;
        double timeMs;
        double playedMs;   // when it was played or wanted, before the order of what it follows timed it later
        int size;
        MidiOrigin origin;
        bool tracked;   // a message whose leaving the sender tracks (a bank transmit's dumps)
    };

    static constexpr int headerSize = (int) sizeof (Header);

    explicit TicketedMidiRing (int bytes);
    ~TicketedMidiRing();

    // The writer: whether a message of that size fits. The room can only grow until this writer
    // writes, so a message that fits is sure to go in.
    bool hasRoomFor (int size) const noexcept;

    // The writer: copies a message that fits in and publishes it, header and bytes at once.
    void write (const Header& header, const juce::uint8* data) noexcept;

    // The reader: the oldest message's header; false when the ring is empty.
    bool peek (Header& header) const noexcept;

    // The reader: copies out the bytes of the message that peek gave, which leaves the ring.
    void take (const Header& header, juce::uint8* destination) noexcept;

private:
    // Where a run of ring bytes lies: it may wrap round the ring's end.
    struct Region
    {
        int start1 = 0, size1 = 0, start2 = 0, size2 = 0;
    };

    void copyIn (const Region& region, int offset, const void* source, int size) noexcept;
    void copyOut (const Region& region, int offset, void* destination, int size) const noexcept;

    juce::AbstractFifo fifo;
    const int capacity;
    juce::uint8* const bytes;

    JUCE_DECLARE_NON_COPYABLE (TicketedMidiRing)
};
