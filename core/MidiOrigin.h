#pragma once

#include <cstdint>

// Where a message to the synthesizer comes from. CableOrder says, from it and the message's bytes,
// which message handed earlier a message may never overtake on the cable.
enum class MidiOrigin : std::uint8_t
{
    hostPlay,           // what the host forwards: notes, controllers and any other message
    hostSelection,      // the host's bank select or program change
    hostParameter,      // a parameter's new value, as the host (or the window through it) sets it
    clock,              // MIDI clock, transport and song position, on their own time
    window,             // the window's requests, slot dumps and commands
    windowEditBuffer,   // the window's selections, edit-buffer dumps and edit-buffer requests
    windowPlay,         // the on-screen keys and wheels
    transfer            // a bank transfer's requests and slot dumps, in their own order
};

constexpr int numMidiOrigins = 8;
