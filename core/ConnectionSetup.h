#pragma once

#include "core/MidiCntrState.h"

// The connection to the synthesizer as the MIDI page sets it up. Message thread only.
namespace ConnectionSetup
{
    // The text of "no port", in the menus and in the port file.
    inline const juce::String noPort { "NONE" };

    // Marks the synthesizer off-line and asks it for its global values: its answer sets it on-line.
    void startConnectionTest (MidiCntrState& state);

    // Refreshes one direction's devices from the system (closing a selected one that has gone)
    // and returns them, in the system's order.
    juce::Array<juce::MidiDeviceInfo> refreshDevices (MidiCntrState& state, bool isInput);

    // The device in use in one direction, or noPort with no identifier.
    juce::MidiDeviceInfo portInUse (const MidiCntrState& state, bool isInput);

    // The user's choice (noPort for none): a running receive stops, the port in use closes, then
    // the device of that identifier among those present now opens and its name is saved, in memory
    // and in the port file. A device no longer present opens nothing and leaves the saved name as
    // it was.
    void choosePort (MidiCntrState& state, bool isInput, const juce::MidiDeviceInfo& device);
}
