#pragma once

#include "core/MidiBackend.h"

// One MIDI device of the system, shared by the lists that hold it, with what is open of it.
class MidiDeviceListEntry : public juce::ReferenceCountedObject
{
public:
    using Ptr = juce::ReferenceCountedObjectPtr<MidiDeviceListEntry>;

    explicit MidiDeviceListEntry (const juce::MidiDeviceInfo& info);
    // The output first, which stops its sending thread, then the input.
    ~MidiDeviceListEntry() override;

    juce::String name;
    juce::String identifier;
    std::unique_ptr<MidiBackend::Input> openInput;
    std::unique_ptr<MidiBackend::Output> openOutput;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MidiDeviceListEntry)
};
