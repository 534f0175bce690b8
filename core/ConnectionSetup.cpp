#include "core/ConnectionSetup.h"

namespace ConnectionSetup
{
namespace
{
constexpr int globalValuesRequest = 0x0E;

int positionOf (const juce::Array<juce::MidiDeviceInfo>& devices, const juce::String& name)
{
    for (int i = 0; i < devices.size(); ++i)
        if (devices[i].name == name)
            return i;

    return -1;
}
} // namespace

void startConnectionTest (MidiCntrState& state)
{
    state.globalsReceived = false;
    state.postEvent (MidiCntrEvent::offline);
    state.sendRequest (globalValuesRequest, 0, 0);
}

juce::StringArray refreshDevices (MidiCntrState& state, bool isInput)
{
    auto& ports = *state.portControl;
    ports.updateDeviceList (isInput);

    auto& names = isInput ? ports.inputNames : ports.outputNames;
    names.clear();

    for (auto* entry : isInput ? ports.inputs : ports.outputs)
        names.add (entry->name);

    return names;
}

juce::String portInUse (const MidiCntrState& state, bool isInput)
{
    const auto& ports = *state.portControl;
    const bool open = isInput ? ports.inputOpen.load() : ports.outputOpen.load();
    const auto& entries = isInput ? ports.inputs : ports.outputs;
    auto* entry = entries[isInput ? ports.selectedInput : ports.selectedOutput].get();

    return open && entry != nullptr ? entry->name : noPort;
}

void choosePort (MidiCntrState& state, bool isInput, const juce::String& name)
{
    auto& ports = *state.portControl;
    const auto position = positionOf (ports.backend.availableDevices (isInput), name);
    const int slot = isInput ? 0 : 1;

    if (name == noPort)
        state.portNames.set (slot, noPort);
    else if (position >= 0)
        state.portNames.set (slot, name);

    if (isInput)
        ports.closeInput();
    else
        ports.closeOutput();

    if (name == noPort)
        return;

    // The device is found by name now, so a list that changed since the page was built never
    // opens another device than the one chosen.
    ports.updateDeviceList (isInput);
    state.openMidiDevice (isInput, position);
}
} // namespace ConnectionSetup
