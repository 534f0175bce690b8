#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// Display texts of parameter values. Holds no state: every operation is static, pure and safe on
// any thread.
class ParDes : public juce::Component
{
public:
    // Text types 0 to 127 pick the rule of that program parameter; every other type is the number.
    static juce::String getParameterText (int textType, int value);

    static juce::String getNoteText (int value);
    static juce::String getOscShapeText (int value);
    static juce::String getWaveshapeText (int value);
    static juce::String getDelayTimeText (int value);
    static juce::String getLfoFrequencyText (int value);
    static juce::String getModDestinationText (int value);
    static juce::String getSeqDestinationText (int value);
    static juce::String getGlideText (int value);
    static juce::String getClockDivideText (int value);
    static juce::String getOutInText (int value);
    static juce::String getModSourceText (int value);

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ParDes)
};
