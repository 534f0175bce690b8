#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

// A host transport a test sets before each block; no position at all when `present` is false.
class ScriptedPlayHead final : public juce::AudioPlayHead
{
public:
    juce::AudioPlayHead::PositionInfo info;
    bool present = true;

    juce::Optional<PositionInfo> getPosition() const override
    {
        if (! present)
            return {};
        return info;
    }

    void set (double ppq, double bpm, bool playing, bool looping = false, double loopStart = 0.0,
              double loopEnd = 0.0)
    {
        info.setPpqPosition (ppq);
        info.setBpm (bpm);
        info.setIsPlaying (playing);
        info.setIsLooping (looping);
        info.setLoopPoints (juce::AudioPlayHead::LoopPoints { loopStart, loopEnd });
    }
};
