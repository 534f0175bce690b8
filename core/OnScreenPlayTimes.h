#pragma once

#include "core/CableOrder.h"

#include <juce_core/juce_core.h>

#include <array>
#include <atomic>

// When an on-screen key's or wheel's message, or a host message that follows one, may go (see
// CableOrder): an on-screen message no earlier than the host's latest message of its kind, channel
// and number that it follows; the host's controller, pitch bend or aftertouch no earlier than the
// latest on-screen message of its kind, channel and number. (How much later than played an
// on-screen note-off goes, the sending thread keeps: see LateNoteOns.) Any thread; never waits or
// allocates.
class OnScreenPlayTimes
{
public:
    // The host's message goes out at timeMs.
    void noteHosts (const juce::uint8* data, int size, double timeMs) noexcept;

    // The on-screen message goes out at timeMs.
    void noteOnScreen (const juce::uint8* data, int size, double timeMs) noexcept;

    // The earliest time the message from origin, played at playedMs, may go out.
    double earliest (MidiOrigin origin, const juce::uint8* data, int size, double playedMs) const noexcept;

private:
    std::array<std::atomic<double>, CableOrder::numPlaySlots> hostTimes {}, onScreenTimes {};
};
