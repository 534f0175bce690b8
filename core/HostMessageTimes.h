#pragma once

#include "core/CableOrder.h"

#include <juce_core/juce_core.h>

#include <array>
#include <atomic>

// When the host's latest message of each kind, channel and number goes out, so that an on-screen
// key or wheel is timed no earlier than the host's message it follows (see CableOrder). Any
// thread; never waits or allocates.
class HostMessageTimes
{
public:
    // The host's message goes out at timeMs.
    void note (const juce::uint8* data, int size, double timeMs) noexcept;

    // The earliest time an on-screen message may go out so that it comes after the host's message
    // it follows; 0 when it follows none.
    double after (const juce::uint8* data, int size) const noexcept;

private:
    std::array<std::atomic<double>, CableOrder::numPlaySlots> times {};
};
