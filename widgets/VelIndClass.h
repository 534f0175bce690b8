#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class MidiCntrState;

// The note-velocity slider of the keyboard drawer; writes the controller state's keyboardVelocity.
// Message thread only.
class VelIndClass : public juce::Component
{
public:
    explicit VelIndClass (MidiCntrState& owner);
    ~VelIndClass() override;

    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;

    struct Base
    {
        int x = 35, y = 38, height = 120, width = 70;
    };

    MidiCntrState* owner = nullptr;
    Base baseBounds;
    bool dragging = false;
    float scale = 1.0f;
    int value = 0;
    juce::Image valueBoxImage;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VelIndClass)
};
