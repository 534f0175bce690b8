#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class MidiCntrState;

// The pitch or modulation wheel of the keyboard drawer. A moved wheel sends pitch bend or
// controller 1 to the synthesizer; the pitch wheel also queues its bend for the host.
// Message thread only.
class WheelCnt : public juce::Component,
                 public juce::ChangeBroadcaster
{
public:
    WheelCnt (MidiCntrState& owner, int initialValue, bool isPitchWheel);
    ~WheelCnt() override;

    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails&) override;
    void paint (juce::Graphics&) override;

    // Moves the wheel to v (limited to 0..127); send false only shows a value from the host or synth.
    void setWheelValue (int v, bool send);

    static constexpr int pitchRest = 64;

    MidiCntrState* owner = nullptr;
    float scale = 1.0f;
    float value = 0.0f;
    float frameFactor = 0.26771653f;
    int frameIndex = 0;
    float minimum = 0.0f, maximum = 127.0f;
    bool isPitchWheel = false;
    juce::Rectangle<float> baseBounds;
    juce::Image filmStrip;
    // The press's height on the screen: a drag counts from there, so a layout changed under a held
    // wheel moves no value; the value moves only with the pointer.
    int dragStartY = 0;
    int dragStartValue = 0;
    bool held = false;   // the mouse is down on the wheel

private:
    void sendValue (int v);

    int dragSteps = 0;   // the last drag's steps from the press

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (WheelCnt)
};
