#pragma once

#include "core/MidiCntrState.h"

#include <juce_audio_processors/juce_audio_processors.h>

// Registers with a controller state and collects the codes it posts.
class RecordingStateListener final : public MidiCntrStateListener
{
public:
    explicit RecordingStateListener (MidiCntrState& s) : state (s) { state.addListener (this); }
    ~RecordingStateListener() override { state.removeListener (this); }

    void midiCntrStateChanged (MidiCntrState*) override { ++calls; }

    juce::Array<juce::uint32> take() { return state.takeEvents(); }

    MidiCntrState& state;
    int calls = 0;
};

// What a host hears from a processor: parameter changes, gestures and program-list changes, in order.
class RecordingHost final : public juce::AudioProcessorListener
{
public:
    explicit RecordingHost (juce::AudioProcessor& p) : processor (p) { processor.addListener (this); }
    ~RecordingHost() override { processor.removeListener (this); }

    void audioProcessorParameterChanged (juce::AudioProcessor*, int index, float value) override
    {
        log.add ("value " + juce::String (index) + " " + juce::String (value, 4));
    }

    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails& details) override
    {
        if (details.programChanged)
            log.add ("programs");
    }

    void audioProcessorParameterChangeGestureBegin (juce::AudioProcessor*, int index) override
    {
        log.add ("begin " + juce::String (index));
    }

    void audioProcessorParameterChangeGestureEnd (juce::AudioProcessor*, int index) override
    {
        log.add ("end " + juce::String (index));
    }

    int count (const juce::String& prefix) const
    {
        int n = 0;
        for (const auto& entry : log)
            n += entry.startsWith (prefix) ? 1 : 0;
        return n;
    }

    juce::AudioProcessor& processor;
    juce::StringArray log;
};
