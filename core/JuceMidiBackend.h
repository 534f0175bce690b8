#pragma once

#include "core/MidiBackend.h"

// The system's MIDI devices through the framework (ALSA on Linux, CoreMIDI on macOS).
class JuceMidiBackend final : public MidiBackend
{
public:
    juce::Array<juce::MidiDeviceInfo> availableDevices (bool isInput) override;
    std::unique_ptr<Input> openInput (const juce::String& identifier,
                                      juce::MidiInputCallback& callback) override;
    std::unique_ptr<Output> openOutput (const juce::String& identifier) override;
};
