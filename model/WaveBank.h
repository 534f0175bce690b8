#pragma once

#include <juce_graphics/juce_graphics.h>

// The 128 waveshapes of 128 samples (signed 16-bit, low byte first): shapes 1 to 96 are the
// factory shapes, 97 to 128 the user's, kept in the bank file. Written at start-up only; read on
// the message thread to draw previews over `image`.
struct WaveBank
{
    WaveBank();

    static constexpr int numShapes = 128;
    static constexpr int shapeSize = 256;
    static constexpr int numFactoryShapes = 96;
    static constexpr int userShapesStart = numFactoryShapes * shapeSize;   // byte 24,576
    static constexpr int fullSize = numShapes * shapeSize;                 // 32,768 bytes

    juce::String name { "Wave Bank" };
    juce::Array<juce::uint8> data;
    juce::Image image;   // the 62 x 26 backdrop of a preview

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (WaveBank)
};

// The wave bank's data becomes the 96 factory waveshapes; the caller appends the user shapes.
void loadFactoryWaveshapes (WaveBank& waves);
