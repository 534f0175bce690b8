#pragma once

#include "core/MidiClockState.h"

#include <juce_audio_basics/juce_audio_basics.h>

// Turns the host's transport, block by block, into the synthesizer's clock: timing clocks at 24 per
// quarter note placed by a fractional sample position, Stop, Continue and Song Position at the
// samples they are due. Works on a clock record it does not own; allocates nothing.
class MidiClockGenerator
{
public:
    explicit MidiClockGenerator (MidiClockState& stateToUse) : state (stateToUse) {}

    // Adds the messages of a block of numSamples to out at their offsets. position is the host's
    // transport at the start of the block before, which covered positionSamples samples; a host
    // that stands where that block left it has not jumped. While the song position is negative (a
    // count-in) only Song Position 0 is sent: Continue and the first clock wait for position 0.
    void generate (const juce::AudioPlayHead::CurrentPositionInfo& position, int positionSamples,
                   int numSamples, double sampleRate, juce::MidiBuffer& out);

private:
    void relocate (double sixteenths, juce::MidiBuffer& out) const;
    void anchorAt (double position, double epsilon);

    MidiClockState& state;
};
