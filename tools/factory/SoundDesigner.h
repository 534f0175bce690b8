#pragma once

#include "Dice.h"

#include <juce_core/juce_core.h>

// Designs playable programs from the parameters' meanings: each kind is one of the bank
// browser's program categories, which the program keeps in byte 117.
class SoundDesigner
{
public:
    enum Kind
    {
        keys = 1, organ, strings, softLead, brightLead, resLead, sync, softBass, brightBass,
        resBass, subBass, brass, instrument, evolution, motion, synth, vox, bells, harmonics,
        sequence, percussion, noise, soundFx, pad, arpeggiator
    };

    // The 192 data bytes of a program of that kind; every byte lies within its parameter's range.
    static juce::Array<juce::uint8> design (Kind kind, Dice& dice);

    // A fitting name of at most 16 printable characters.
    static juce::String nameFor (Kind kind, Dice& dice);
};
