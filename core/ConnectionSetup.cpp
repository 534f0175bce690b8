#include "core/ConnectionSetup.h"

namespace ConnectionSetup
{
namespace
{
constexpr int globalValuesRequest = 0x0E;

int positionOf (const juce::Array<juce::MidiDeviceInfo>& devices, const juce::String& identifier)
{
    for (int i = 0; i < devices.size(); ++i)
        if (devices[i].identifier == identifier)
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

juce::Array<juce::MidiDeviceInfo> refreshDevices (MidiCntrState& state, bool isInput)
{
    auto& ports = *state.portControl;
    ports.updateDeviceList (isInput);

    auto& names = isInput ? ports.inputNames : ports.outputNames;
    names.clear();
    juce::Array<juce::MidiDeviceInfo> devices;

    for (auto* entry : isInput ? ports.inputs : ports.outputs)
    {
        names.add (entry->name);
        devices.add ({ entry->name, entry->identifier });
    }

    return devices;
}

juce::MidiDeviceInfo portInUse (const MidiCntrState& state, bool isInput)
{
    const auto& ports = *state.portControl;
    const bool open = isInput ? ports.inputOpen.load() : ports.outputOpen.load();
    const auto& entries = isInput ? ports.inputs : ports.outputs;
    auto* entry = entries[isInput ? ports.selectedInput : ports.selectedOutput].get();

    return open && entry != nullptr ? juce::MidiDeviceInfo { entry->name, entry->identifier }
                                    : juce::MidiDeviceInfo { noPort, {} };
}

void choosePort (MidiCntrState& state, bool isInput, const juce::MidiDeviceInfo& device)
{
    auto& ports = *state.portControl;
    const bool none = device.name == noPort && device.identifier.isEmpty();
    // Found by identifier, so of two devices with one name the one chosen opens.
    const auto position = positionOf (ports.backend.availableDevices (isInput), device.identifier);
    const int slot = isInput ? 0 : 1;

    if (none || position >= 0)
    {
        state.portNames.set (slot, device.name);
        // Saved at once: the page may go with the editor or the plug-in, not through its OK.
        state.loadOrSavePorts (1);
    }

    // Before the port in use goes: a receive running over it must take nothing from the next one.
    state.stopReceiveForPortChange (isInput);

    if (isInput)
        ports.closeInput();
    else
        ports.closeOutput();

    // Nothing asked over the port that went is waited for through the next one.
    state.transferBook.portClosed();

    if (none)
        return;

    // The device is found now, so a list that changed since the page was built never opens
    // another device than the one chosen.
    ports.updateDeviceList (isInput);
    state.openMidiDevice (isInput, position);
}
} // namespace ConnectionSetup
