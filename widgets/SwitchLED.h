#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// An LED on/off switch with a caption; a press on the LED (x <= 19) toggles switchedOn and sends a
// change message. Message thread only.
class SwitchLED : public juce::Component,
                  public juce::ChangeBroadcaster
{
public:
    SwitchLED();
    ~SwitchLED() override;

    void mouseDown (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;

    juce::String caption { "Use Loaded Data" };
    bool switchedOn = false;
    juce::Colour captionColour { 0xfffefefe };
    float captionHeight = 10.0f;
    juce::Image ledImage;   // off frame at x 0, on frame at x 15, each 14 x 9

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SwitchLED)
};
