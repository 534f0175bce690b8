#include "core/HostMessageTimes.h"

#include "core/AtomicMax.h"

int HostMessageTimes::slotOf (const juce::uint8* data, int size) noexcept
{
    if (data == nullptr || size < 2 || data[1] > 0x7F)
        return -1;

    const auto channel = data[0] & 0x0F;
    const auto number = (int) data[1];

    switch (data[0] & 0xF0)
    {
        case 0x80: case 0x90: case 0xA0:
            return size >= 3 ? channel * 128 + number : -1;
        case 0xB0:
            return size >= 3 ? keySlots + channel * 128 + number : -1;
        case 0xD0:
            return keySlots + controllerSlots + channel;
        case 0xE0:
            return size >= 3 ? keySlots + controllerSlots + channelSlots + channel : -1;
        default:
            return -1;
    }
}

void HostMessageTimes::note (const juce::uint8* data, int size, double timeMs) noexcept
{
    const auto slot = slotOf (data, size);

    if (slot >= 0)
        raiseTo (times[(size_t) slot], timeMs);
}

double HostMessageTimes::after (const juce::uint8* data, int size) const noexcept
{
    const auto slot = slotOf (data, size);
    return slot >= 0 ? times[(size_t) slot].load() : 0.0;
}
