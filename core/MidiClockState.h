#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

// The clock generator's record: what the previous block left behind, and the fixed messages it
// sends, built once (the song position pointer is made per use, since its value changes).
struct MidiClockState
{
    static constexpr juce::uint8 continuePending = 2;
    static constexpr juce::uint8 loopStopSent = 1;

    bool clockEnabled = true;
    bool transportRunning = false;
    double expectedPosition = -999.0;   // quarter notes; far from anything, so the first block is a jump
    double jumpTolerance = 0.001;       // seconds
    double songPosition = 0.0;          // quarter notes, a multiple of a sixteenth
    juce::uint8 clockFlags = 0;

    juce::MidiMessage clockMessage { juce::MidiMessage::midiClock() };
    juce::MidiMessage continueMessage { juce::MidiMessage::midiContinue() };
    juce::MidiMessage stopMessage { juce::MidiMessage::midiStop() };

    // The song position the next block's first sample stands for, advanced by the samples
    // actually processed, and the number of the next clock (24 per quarter note).
    double cursor = 0.0;
    double nextTick = 0.0;
};
