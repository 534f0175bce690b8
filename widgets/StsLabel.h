#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// A text label whose look its owner sets field by field; a press strictly inside its edges sends a
// change message. Message thread only.
class StsLabel : public juce::Component,
                 public juce::ChangeBroadcaster
{
public:
    StsLabel();
    ~StsLabel() override;

    void mouseDown (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;

    int labelMode = 0;   // 0 text only, 1 filled, 2 filled with a 1-pixel border
    float fontHeight = 12.0f;
    juce::Colour textColour;
    juce::String fontName;
    juce::String text;
    int justification = juce::Justification::centred;
    int fontStyle = juce::Font::plain;
    juce::Colour fillColour;
    juce::Colour borderColour;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (StsLabel)
};
