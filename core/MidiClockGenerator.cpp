#include "core/MidiClockGenerator.h"

#include <cmath>

void MidiClockGenerator::relocate (double sixteenths, juce::MidiBuffer& out) const
{
    // The synthesizer cannot stand before the song's start.
    out.addEvent (juce::MidiMessage::songPositionPointer ((int) juce::jlimit (0.0, 16383.0, sixteenths)), 0);
}

void MidiClockGenerator::anchorAt (double position, double epsilon)
{
    state.cursor = position;
    state.nextTick = std::ceil (24.0 * position - 24.0 * epsilon);
}

void MidiClockGenerator::generate (const juce::AudioPlayHead::CurrentPositionInfo& position,
                                   int positionSamples, int numSamples, double sampleRate,
                                   juce::MidiBuffer& out)
{
    auto& c = state;
    const auto sr = sampleRate;
    const auto bpm = position.bpm;
    const auto pos = position.ppqPosition;
    const auto tempoOk = bpm > 0.0 && std::isfinite (bpm) && sr > 0.0;
    const auto d = tempoOk ? bpm / 60.0 / sr : 0.0;                    // quarter notes per sample
    const auto tolerance = c.jumpTolerance * sr * d;
    const auto jumped = pos < c.expectedPosition - tolerance || pos > c.expectedPosition + tolerance;
    const auto sixteenthAtOrAfter = std::ceil (4.0 * pos);
    const auto resumeAt = juce::jmax (0.0, sixteenthAtOrAfter / 4.0);   // a count-in resumes at 0

    // A tiny allowance, so a clock due exactly on a sample is not put one sample late by rounding.
    const auto epsilon = d * 1.0e-6;

    if (! (position.isPlaying || position.isRecording))
    {
        if (c.transportRunning || jumped)
        {
            out.addEvent (c.stopMessage, 0);
            relocate (sixteenthAtOrAfter, out);
        }

        c.expectedPosition = pos;
        c.clockFlags = MidiClockState::continuePending;
        c.transportRunning = false;
        return;
    }

    if (c.transportRunning && jumped)
    {
        c.songPosition = resumeAt;
        if (c.clockFlags == 0)
            out.addEvent (c.stopMessage, 0);
        relocate (sixteenthAtOrAfter, out);
        c.clockFlags = MidiClockState::continuePending;
        anchorAt (pos, epsilon);
    }

    if (! c.transportRunning)
    {
        c.songPosition = resumeAt;
        if (jumped)
            relocate (4.0 * c.songPosition, out);
        anchorAt (pos, epsilon);
    }

    const auto period = tempoOk ? std::round (1.0 / (24.0 * d)) : 0.0;   // samples per clock
    const auto loopsHere = position.isLooping && position.ppqLoopStart != position.ppqLoopEnd;

    for (int i = 0; i < numSamples; ++i)
    {
        const auto p = c.cursor + i * d;

        if (p + epsilon >= c.songPosition)
        {
            if ((c.clockFlags & MidiClockState::continuePending) != 0)
            {
                out.addEvent (c.continueMessage, i);
                c.clockFlags &= (juce::uint8) ~MidiClockState::continuePending;
            }

            if (loopsHere && tempoOk && (c.clockFlags & MidiClockState::loopStopSent) == 0
                && period >= std::floor (std::abs (position.ppqLoopEnd - p) / d + 0.5))
            {
                out.addEvent (c.stopMessage, i);
                c.clockFlags |= MidiClockState::loopStopSent;
            }
        }

        // No clock during a count-in: the synthesizer would count it as song time.
        if (c.clockEnabled && tempoOk && p + epsilon >= 0.0 && 24.0 * (p + epsilon) >= c.nextTick)
        {
            out.addEvent (c.clockMessage, i);
            c.nextTick = std::floor (24.0 * (p + epsilon)) + 1.0;
        }
    }

    c.cursor += numSamples * d;
    // Where the host will report itself next: it has moved on by the samples it processed.
    c.expectedPosition = pos + positionSamples * d;
    c.transportRunning = true;
}
