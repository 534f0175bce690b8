#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#if VORLAN_MIDI_SYNC

// A 30 x 30 check box that toggles on the press; its caption is drawn by itself or, with ownCaption
// off, by the parent through paintCaption. Full build only. Message thread only.
class Check_But : public juce::Component,
                  public juce::ChangeBroadcaster
{
public:
    Check_But();
    ~Check_But() override;

    void mouseDown (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;

    // Called from the parent's paint: the caption beside the box, in the parent's coordinates.
    void paintCaption (juce::Graphics& parentGraphics);

    bool ticked = false;
    juce::Colour captionColour { 0xff000000 };
    float captionHeight = 14.0f;
    bool ownCaption = true;
    juce::String caption;
    bool pressed = false;
    juce::Image tickedImage, untickedImage, pressedImage;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Check_But)
};

#endif
