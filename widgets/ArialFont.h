#pragma once

#include <juce_graphics/juce_graphics.h>

// The one source of the interface's "Arial"; Linux draws it with the metric-compatible Liberation Sans.
class ArialFont
{
public:
    static juce::String typefaceName();

    // styleFlags are juce::Font style flags (plain 0, bold 1).
    static juce::Font get (float height, int styleFlags = juce::Font::plain);

    // The font of a given family name: "Arial" maps as above, any other name is taken as it is.
    static juce::Font named (const juce::String& family, float height, int styleFlags);
};
