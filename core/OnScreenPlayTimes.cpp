#include "core/OnScreenPlayTimes.h"

#include "core/AtomicMax.h"

void OnScreenPlayTimes::noteHosts (const juce::uint8* data, int size, double timeMs) noexcept
{
    const auto slot = CableOrder::hostPlaySlot (data, size);

    if (slot >= 0)
        raiseTo (hostTimes[(size_t) slot], timeMs);
}

void OnScreenPlayTimes::noteOnScreen (const juce::uint8* data, int size, double delayMs) noexcept
{
    if (const auto key = NoteKey::of (data, size); key >= 0 && NoteKey::isNoteOn (data))
        noteOnDelays[(size_t) key] = delayMs;
}

double OnScreenPlayTimes::earliest (const juce::uint8* data, int size, double playedMs) const noexcept
{
    const auto slot = CableOrder::windowPlaySlot (data, size);
    const auto key = NoteKey::of (data, size);
    const auto afterHostsMs = slot >= 0 ? hostTimes[(size_t) slot].load() : 0.0;
    const auto delayMs = key >= 0 && ! NoteKey::isNoteOn (data) ? noteOnDelays[(size_t) key].load() : 0.0;
    return juce::jmax (playedMs + delayMs, afterHostsMs);
}
