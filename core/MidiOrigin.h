#pragma once

// Where a message to the synthesizer comes from, which decides what it may never overtake on the
// cable: only what would change what the synthesizer ends with. The host's messages keep the
// host's order among themselves and wait for nothing else. The window's wait behind the host's
// bank selects and program changes sent before them, so a click or a dump lands on the program the
// window shows; those that set or ask for the synthesizer's edit buffer also wait behind the host's
// parameter messages sent before them, so the synthesizer ends on the values the window shows. The
// on-screen keys and wheels wait only behind the host's message of the same kind, channel and
// number (a note behind any of the same channel and key), so the synthesizer ends on the value the
// window shows. A bank transfer waits for nothing the host sends. MIDI clock keeps its own time.
enum class MidiOrigin
{
    hostPlay,           // what the host forwards: notes, controllers and any other message
    hostSelection,      // the host's bank select or program change
    hostParameter,      // a parameter's new value, as the host (or the window through it) sets it
    window,             // the window's requests, slot dumps and commands
    windowEditBuffer,   // the window's selections, edit-buffer dumps and edit-buffer requests
    windowPlay,         // the on-screen keys and wheels
    transfer            // a bank transfer's requests and slot dumps, in their own order
};
