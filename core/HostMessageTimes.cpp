/*
 * Noting and asking use CableOrder's two slot functions on one shared array; a message without a
 * slot is ignored or reads 0.
 */
#include "core/HostMessageTimes.h"

#include "core/AtomicMax.h"

void HostMessageTimes::note (const juce::uint8* data, int size, double timeMs) noexcept
{
    const auto slot = CableOrder::hostPlaySlot (data, size);

    if (slot >= 0)
        raiseTo (times[(size_t) slot], timeMs);
}

double HostMessageTimes::after (const juce::uint8* data, int size) const noexcept
{
    const auto slot = CableOrder::windowPlaySlot (data, size);
    return slot >= 0 ? times[(size_t) slot].load() : 0.0;
}
