#pragma once

#include <juce_core/juce_core.h>

#include <array>
#include <atomic>

// When the host's latest message of each kind, channel and number goes out, so that an on-screen
// key or wheel never overtakes it: the synthesizer then ends on the value the window shows. Notes
// and polyphonic aftertouch share a slot per channel and key; controllers have one per channel and
// number; pitch bend and channel pressure one per channel. Any thread; never waits or allocates.
class HostMessageTimes
{
public:
    // The host's message goes out at timeMs.
    void note (const juce::uint8* data, int size, double timeMs) noexcept;

    // The earliest time a window message may go out so that it comes after the host's message of
    // the same slot; 0 when it has no slot or the host sent none.
    double after (const juce::uint8* data, int size) const noexcept;

private:
    static constexpr int keySlots = 16 * 128, controllerSlots = 16 * 128, channelSlots = 16;
    static constexpr int numSlots = keySlots + controllerSlots + 2 * channelSlots;

    // The slot of a channel message; -1 for any other.
    static int slotOf (const juce::uint8* data, int size) noexcept;

    std::array<std::atomic<double>, numSlots> times {};
};
