#pragma once

#include "core/MidiCntrState.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <algorithm>
#include <array>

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
    explicit RecordingHost (juce::AudioProcessor& p) : processor (&p) { processor->addListener (this); }
    ~RecordingHost() override
    {
        if (processor != nullptr)
            processor->removeListener (this);
    }

    // The processor went first (the listener heard its destruction): nothing to unregister from.
    void forgetProcessor() { processor = nullptr; }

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

    juce::AudioProcessor* processor;
    juce::StringArray log;
};

// True when the host heard whole gestures: every value inside a gesture of its parameter, no
// gesture begun twice or ended without its begin, and every one ended.
inline bool wholeGestures (const juce::StringArray& hostLog)
{
    std::array<bool, 192> open {};
    for (const auto& line : hostLog)
    {
        const auto word = line.upToFirstOccurrenceOf (" ", false, false);
        if (word == "programs")
            continue;

        const auto index = (size_t) juce::jlimit (0, 191, line.fromFirstOccurrenceOf (" ", false, false).getIntValue());
        const bool isBegin = word == "begin";
        if (isBegin == open[index])
            return false;   // a begin while one is open, an end or a value while none is
        if (word != "value")
            open[index] = isBegin;
    }
    return std::none_of (open.begin(), open.end(), [] (bool b) { return b; });
}
