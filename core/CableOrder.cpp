/*
 * Decides whether a message for the synthesizer must wait behind one handed to it earlier, judged
 * from both origins and bytes. mustFollow first tries followsAll, which settles a pair by origin
 * alone. It then uses followsSome to drop pairs that no bytes could order. The pairs left are
 * settled by the window's message kinds or by matching play slots of kind, channel and number.
 * goesAtItsTime and isLong separate timed messages from the long ones that wait for a free cable.
 */
#include "core/CableOrder.h"

namespace
{
bool isWindow (MidiOrigin origin) noexcept
{
    return origin == MidiOrigin::window || origin == MidiOrigin::windowEditBuffer;
}

// What sets the program or the edit buffer's values, or asks for them.
bool touchesTheEditBuffer (MidiOrigin origin) noexcept
{
    return origin == MidiOrigin::hostSelection || origin == MidiOrigin::hostParameter
        || origin == MidiOrigin::windowEditBuffer;
}

// The origin the window sends a kind of message from that others follow.
MidiOrigin originOfKind (CableOrder::WindowKind kind) noexcept
{
    return kind == CableOrder::WindowKind::slotDump ? MidiOrigin::window : MidiOrigin::windowEditBuffer;
}

// A bank select (controller 0 or 32) or a program change.
bool isSelection (const juce::uint8* data, int size) noexcept
{
    if (data == nullptr || size < 2)
        return false;

    // The low nibble is the channel, so a program change or bank select on any channel counts.
    const auto kind = data[0] & 0xF0;
    return (kind == 0xC0 && size == 2) || (kind == 0xB0 && size == 3 && (data[1] == 0 || data[1] == 32));
}

bool isNoteOff (int status, int velocity) noexcept
{
    return status == 0x80 || (status == 0x90 && velocity == 0);
}

// Slots lie end to end: 2048 notes, then 2048 poly pressures, then 2048 controllers, then 16
// channel pressures from 6144 and 16 bends from 6160. That makes 6176 in all, the same as
// numPlaySlots.
constexpr int noteSlots = 0, polySlots = 16 * 128, controllerSlots = 2 * 16 * 128, pressureSlots = 3 * 16 * 128,
              bendSlots = pressureSlots + 16;

// The slot of a channel message's kind, channel and number; -1 for any other message, and for a
// note that is not a note-off (noteOffs) or a note-on (! noteOffs).
int slotOf (const juce::uint8* data, int size, bool noteOffs) noexcept
{
    // Data bytes, system messages and a first data byte above 0x7F get no slot.
    if (data == nullptr || size < 2 || data[0] < 0x80 || data[0] >= 0xF0 || data[1] > 0x7F)
        return -1;

    const auto kind = data[0] & 0xF0;
    const auto channel = data[0] & 0x0F;
    const auto number = (int) data[1];

    // Channel pressure has no number and needs only two bytes, so it gets one slot per channel.
    if (kind == 0xD0)
        return pressureSlots + channel;

    if (size < 3)
        return -1;

    switch (kind)
    {
        // Note-ons and note-offs share a slot, and a note-on with velocity 0 counts as a note-off.
        // For 0x91 60 0, hostPlaySlot gives 128 + 60 = 188 and windowPlaySlot gives -1.
        case 0x80: case 0x90: return isNoteOff (kind, data[2]) == noteOffs ? noteSlots + channel * 128 + number : -1;
        case 0xA0:            return polySlots + channel * 128 + number;
        // For 0xB3 7 x the slot is 4096 + 3 * 128 + 7 = 4487.
        case 0xB0:            return controllerSlots + channel * 128 + number;
        case 0xE0:            return bendSlots + channel;
        default:              return -1;
    }
}
} // namespace

namespace CableOrder
{
bool isHost (MidiOrigin origin) noexcept
{
    return origin == MidiOrigin::hostPlay || origin == MidiOrigin::hostSelection || origin == MidiOrigin::hostParameter;
}

bool followsAll (MidiOrigin later, MidiOrigin earlier) noexcept
{
    switch (later)
    {
        case MidiOrigin::hostPlay:         return isHost (earlier);
        case MidiOrigin::hostSelection:
        case MidiOrigin::hostParameter:    return isHost (earlier) || earlier == MidiOrigin::windowEditBuffer;
        case MidiOrigin::window:           return isWindow (earlier);
        case MidiOrigin::windowEditBuffer: return isWindow (earlier) || touchesTheEditBuffer (earlier);
        case MidiOrigin::windowPlay:       return earlier == MidiOrigin::windowPlay;
        case MidiOrigin::transfer:         return earlier == MidiOrigin::transfer;
        case MidiOrigin::clock:            return false;
    }

    return false;
}

bool followsSome (MidiOrigin later, MidiOrigin earlier) noexcept
{
    if (later == MidiOrigin::windowPlay && isHost (earlier))
        return true;

    if (later == MidiOrigin::hostPlay && earlier == MidiOrigin::windowPlay)
        return true;

    // Each window kind comes from one origin, so only an earlier message from that origin can be
    // ordered by its kind.
    for (int kind = 0; kind < numWindowKinds; ++kind)
        if (earlier == originOfKind ((WindowKind) kind) && followsWindowKind (later, (WindowKind) kind))
            return true;

    return false;
}

bool mustFollow (MidiOrigin later, const juce::uint8* laterData, int laterSize,
                 MidiOrigin earlier, const juce::uint8* earlierData, int earlierSize) noexcept
{
    if (followsAll (later, earlier))
        return true;

    if (! followsSome (later, earlier))
        return false;

    // An earlier window slot dump or selection decides by its kind alone.
    if (const auto kind = windowKindOf (earlier, earlierData, earlierSize); kind >= 0)
        return followsWindowKind (later, (WindowKind) kind);

    if (earlier == MidiOrigin::windowPlay)
    {
        // The earlier message is on-screen, so only a host controller, pressure or bend with the
        // same slot waits; a host note never does.
        const auto slot = hostValueSlot (laterData, laterSize);
        return slot >= 0 && slot == windowPlaySlot (earlierData, earlierSize);
    }

    if (! isHost (earlier))
        return false;

    // Only an on-screen message gets here. An on-screen 0x91 60 100 after the host's 0x81 60 0
    // shares slot 188, so it waits.
    const auto slot = windowPlaySlot (laterData, laterSize);
    return slot >= 0 && slot == hostPlaySlot (earlierData, earlierSize);
}

bool goesAtItsTime (MidiOrigin origin) noexcept
{
    return isHost (origin) || origin == MidiOrigin::clock || origin == MidiOrigin::windowPlay;
}

bool isLong (MidiOrigin origin, int size) noexcept
{
    // A 228-byte slot dump from the window is long, while the same size from the host goes at its
    // time.
    return ! goesAtItsTime (origin) && size > longMessageBytes;
}

int hostPlaySlot (const juce::uint8* data, int size) noexcept
{
    return slotOf (data, size, true);
}

int windowPlaySlot (const juce::uint8* data, int size) noexcept
{
    return slotOf (data, size, false);
}

int hostValueSlot (const juce::uint8* data, int size) noexcept
{
    // A note sets no value: the host's notes follow nothing on-screen.
    const auto slot = slotOf (data, size, false);
    // Note slots lie below polySlots, so only controllers, pressures and bends keep a slot.
    return slot >= polySlots ? slot : -1;
}

bool isSlotDump (const juce::uint8* data, int size) noexcept
{
    // The size is checked first, so reading index 4 stays inside the bytes.
    return data != nullptr && size == 228 && data[0] == 0xF0 && data[4] == 0x02;
}

int windowKindOf (MidiOrigin origin, const juce::uint8* data, int size) noexcept
{
    // The origin is checked too, so the same bytes from a transfer or the host are no window kind.
    if (origin == originOfKind (WindowKind::slotDump) && isSlotDump (data, size))
        return (int) WindowKind::slotDump;

    if (origin == originOfKind (WindowKind::selection) && isSelection (data, size))
        return (int) WindowKind::selection;

    return -1;
}

bool followsWindowKind (MidiOrigin later, WindowKind kind) noexcept
{
    // A transfer's slots and the host's selection of a slot take their effect from what a WRITE
    // stored, and a key or wheel plays the program the window selected.
    return (kind == WindowKind::slotDump && (later == MidiOrigin::transfer || later == MidiOrigin::hostSelection))
        || (kind == WindowKind::selection && later == MidiOrigin::windowPlay);
}
} // namespace CableOrder
