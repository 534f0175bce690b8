#pragma once

#include "core/MidiCntrState.h"
#include "tests/support/FakePlatform.h"
#include "tests/support/RecordingListener.h"

// Lists fake devices and opens the first one, the input only when asked, as the MIDI page would.
inline void openFakePorts (MidiCntrState& state, FakePlatform& platform, bool withInput, int devices = 1)
{
    platform.midi.addDevices (devices);

    for (auto isInput : { true, false })
    {
        if (isInput && ! withInput)
            continue;

        state.portControl->updateDeviceList (isInput);
        state.openMidiDevice (isInput, 0);
    }
}

// Another instance over the same settings folder picks a port on its MIDI page, which saves it.
inline void choosePortInAnotherInstance (FakePlatform& platform, int slot, const juce::String& name)
{
    MidiCntrState other { platform };
    other.portNames.set (slot, name);
    other.loadOrSavePorts (1);
}

// A controller state on a fake platform, its first fake ports open, its events recorded.
struct ConnectedState
{
    explicit ConnectedState (bool withInput) { openFakePorts (state, platform, withInput); }

    FakePlatform platform;
    MidiCntrState state { platform };
    RecordingStateListener events { state };
};
