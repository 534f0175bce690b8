#pragma once

#include "core/MidiOrigin.h"

#include <juce_core/juce_core.h>

// The one rule of which message to the synthesizer may leave before one the plug-in handed earlier,
// whatever thread, lock-held room or transfer it comes through. The synthesizer must end with what
// the plug-in, the window and the host show, and each note must sound as long as whoever played it
// holds it; so order is kept only where one message's effect depends on the other's:
// - the host's messages keep the host's order;
// - a selection or a parameter and what sets or asks for the edit buffer keep theirs, either way
//   round, whoever sent them;
// - the window's messages keep their own order, and so do a transfer's, the on-screen keys' and
//   wheels', each apart from the others;
// - a transfer and the host's bank selects and program changes follow a slot dump the window sent
//   before them (WRITE); a transfer follows nothing of the host's;
// - the on-screen keys and wheels follow the window's selections handed before them, also one that
//   waits behind the window's dumps, but wait for none of those dumps otherwise;
// - an on-screen controller, bend or aftertouch follows the host's message of the same kind,
//   channel and number, and the host's such message follows the on-screen one; an on-screen note-on
//   follows the host's note-off of its channel and key, an on-screen note-off follows nothing of
//   the host's, and a host note nothing on-screen;
// - the clock follows nothing.
// Everything else goes at its time, but an on-screen note-off starts as much later than played as
// its note-on did, however that waited (the sending thread keeps it: see LateNoteOns). A long message
// (any dump but the host's) goes only when the cable is free and no message that goes at its time
// is due, so it alone holds those back; of the long messages, one that such a message waits for
// goes first.
namespace CableOrder
{
    // A window or transfer message longer than this goes only onto a free cable.
    constexpr int longMessageBytes = 16;

    // Whether every message from `later` follows every message from `earlier` handed before it.
    bool followsAll (MidiOrigin later, MidiOrigin earlier) noexcept;

    // Whether some messages from `later` follow some from `earlier`, as their bytes decide.
    bool followsSome (MidiOrigin later, MidiOrigin earlier) noexcept;

    // The whole rule for two messages, the later one handed after the earlier.
    bool mustFollow (MidiOrigin later, const juce::uint8* laterData, int laterSize,
                     MidiOrigin earlier, const juce::uint8* earlierData, int earlierSize) noexcept;

    // Whether a message comes from the host (thru, its selections and parameter messages).
    bool isHost (MidiOrigin origin) noexcept;

    // Whether a message goes at its time, so that a long message waits while one is due.
    bool goesAtItsTime (MidiOrigin origin) noexcept;

    // Whether a message waits for a free cable.
    bool isLong (MidiOrigin origin, int size) noexcept;

    // The on-screen keys' and wheels' slots of kind, channel and number: what the host's message
    // ends or sets there, what an on-screen message follows there, and what the host's message
    // that sets a value (a controller, pitch bend or aftertouch) follows there; -1 for none.
    constexpr int numPlaySlots = 3 * 16 * 128 + 2 * 16;
    int hostPlaySlot (const juce::uint8* data, int size) noexcept;
    int windowPlaySlot (const juce::uint8* data, int size) noexcept;
    int hostValueSlot (const juce::uint8* data, int size) noexcept;

    // Whether a message stores a program into a bank slot.
    bool isSlotDump (const juce::uint8* data, int size) noexcept;

    // The window's messages that messages of other origins follow apart from the window's others:
    // its slot dumps (WRITE) and its selections (bank select, program change).
    enum class WindowKind { slotDump, selection };
    constexpr int numWindowKinds = 2;

    // The kind of a window message that others follow; -1 for any other message.
    int windowKindOf (MidiOrigin origin, const juce::uint8* data, int size) noexcept;

    // Whether every message from `later` follows the window's messages of that kind handed before it,
    // beyond what followsAll says: a transfer and the host's selections follow its slot dumps, the
    // on-screen keys and wheels its selections.
    bool followsWindowKind (MidiOrigin later, WindowKind kind) noexcept;
}
