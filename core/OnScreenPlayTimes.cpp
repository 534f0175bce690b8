/*
 * Tracks the latest time host and on-screen messages went out, per CableOrder play slot, so that
 * earliest can hold each side behind the other.
 */
#include "core/OnScreenPlayTimes.h"

#include "core/AtomicMax.h"

void OnScreenPlayTimes::noteHosts (const juce::uint8* data, int size, double timeMs) noexcept
{
    const auto slot = CableOrder::hostPlaySlot (data, size);

    if (slot >= 0)
        raiseTo (hostTimes[(size_t) slot], timeMs);
}

void OnScreenPlayTimes::noteOnScreen (const juce::uint8* data, int size, double timeMs) noexcept
{
    if (const auto slot = CableOrder::windowPlaySlot (data, size); slot >= 0)
        raiseTo (onScreenTimes[(size_t) slot], timeMs);
}

double OnScreenPlayTimes::earliest (MidiOrigin origin, const juce::uint8* data, int size, double playedMs) const noexcept
{
    if (origin != MidiOrigin::windowPlay)
    {
        const auto follows = CableOrder::followsSome (origin, MidiOrigin::windowPlay);
        const auto slot = follows ? CableOrder::hostValueSlot (data, size) : -1;
        // An origin that follows no on-screen play, or a message without a value slot, keeps
        // playedMs. Played at 10 with a slot time of 12, it gives 12.
        return slot >= 0 ? juce::jmax (playedMs, onScreenTimes[(size_t) slot].load()) : playedMs;
    }

    // An on-screen message waits on the host's table, not its own.
    const auto slot = CableOrder::windowPlaySlot (data, size);
    return slot >= 0 ? juce::jmax (playedMs, hostTimes[(size_t) slot].load()) : playedMs;
}
