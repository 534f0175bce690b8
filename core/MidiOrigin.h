#pragma once

// Where a message to the synthesizer comes from, which decides what it may never overtake on the
// cable. The host's messages keep the host's order among themselves and wait for nothing else. The
// window's wait behind the host's bank selects and program changes sent before them, so a click, a
// key or a dump lands on the program the window shows; those that set or ask for the synthesizer's
// edit buffer also wait behind the host's parameter messages sent before them, so the synthesizer
// ends on the values the window shows. Nothing waits behind the host's notes and controllers, nor
// behind MIDI clock, which keeps its own time.
enum class MidiOrigin
{
    hostPlay,           // what the host forwards: notes, controllers and any other message
    hostSelection,      // the host's bank select or program change
    hostParameter,      // a parameter's new value, as the host (or the window through it) sets it
    window,             // the window's requests, slot dumps, commands and on-screen keys and wheels
    windowEditBuffer    // the window's selections, edit-buffer dumps and edit-buffer requests
};
