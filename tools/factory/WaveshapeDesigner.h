#pragma once

#include "Dice.h"

#include <juce_core/juce_core.h>

#include <vector>

// Designs single-cycle waveshapes of 128 samples, band-limited (no harmonic above the 40th), as
// the synthesizer stores them: signed 16-bit samples that are 12-bit values shifted left by 4.
class WaveshapeDesigner
{
public:
    using Shape = std::vector<int>;   // 128 samples

    // Shapes 1 to 96: the cosine, the ramp, then harmonic, pulse, organ and formant families.
    static std::vector<Shape> factoryShapes();

    // 32 user shapes for the factory set of that number, distinct from `taken` and from each other.
    static std::vector<Shape> userShapes (int set, const std::vector<Shape>& taken);

    // The shapes one after another, low byte first.
    static juce::Array<juce::uint8> toBytes (const std::vector<Shape>& shapes);
};
