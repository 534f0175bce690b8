#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#if VORLAN_MIDI_SYNC

// The latency panel's 200 x 18 millisecond slider: holding an arrow steps by 1 every 100 ms,
// dragging in the track sets the value; every step or drag event sends a change message.
// Full build only. Message thread only.
class RateSlider : public juce::Component,
                   public juce::ChangeBroadcaster,
                   public juce::Timer
{
public:
    RateSlider();
    ~RateSlider() override;

    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;
    void resized() override {}
    void timerCallback() override;

    static constexpr int repeatMs = 100;
    static constexpr int trackLeft = 18;
    static constexpr int trackWidth = 164;

    bool leftPressed = false;
    bool rightPressed = false;
    bool dragging = false;
    float value = 0.0f;
    float maximum = 1000.0f;
    float pixelsPerUnit = 164.0f / 1000.0f;
    int repeatStep = 0;
    juce::Image pressedStrip;
    juce::Image normalStrip;

private:
    void moveTo (int v);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (RateSlider)
};

#endif
