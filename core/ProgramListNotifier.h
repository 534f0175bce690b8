#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

// Tells the host that the program list changed (names, the current program). JUCE's VST3 wrapper
// passes on only a change of the current program, so a VST3 host is also told through its unit
// handler that the names changed.
class ProgramListNotifier : private juce::AsyncUpdater
{
public:
    ProgramListNotifier (juce::AudioProcessor& processor, int programListId);
    ~ProgramListNotifier() override;

    // Any thread: the host hears of it on the message thread, at once when called there.
    void programListChanged();

    // Message thread: the VST3 host's component handler, which this holds a reference to; null
    // lets it go.
    void setComponentHandler (Steinberg::FUnknown* handler);

private:
    void handleAsyncUpdate() override;

    juce::AudioProcessor& processor;
    const int programListId;
    Steinberg::FUnknown* componentHandler = nullptr;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ProgramListNotifier)
};
