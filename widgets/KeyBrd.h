#pragma once

#include "widgets/OctaveKeyClass.h"
#include "widgets/PianoPad.h"
#include "widgets/VelIndClass.h"
#include "widgets/WheelCnt.h"

class MidiCntrState;

// The keyboard drawer along the bottom of the editor: the user slides it up by its top edge. It
// carries the octave strip, the wheels, the velocity slider and the key pad. Sends a change message
// after each release on its own area. Message thread only.
class KeyBrd : public juce::Component,
               public juce::ChangeBroadcaster
{
public:
    explicit KeyBrd (MidiCntrState& owner);
    ~KeyBrd() override;

    void mouseMove (const juce::MouseEvent&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;

    // Lays out the drawer and its children at scale s and returns it to its rest position.
    void setScale (float s);

    // Tops of the drawer at rest and raised, in the parent's pixels.
    int restTop() const { return (int) (686.0f * scale); }
    int raisedTop() const { return (int) (534.0f * scale); }

    static constexpr int topLimit = 28;   // the button bar's height, at every scale

    MidiCntrState* owner = nullptr;
    float scale = 1.0f;
    std::unique_ptr<OctaveKeyClass> octaveStrip;
    std::unique_ptr<WheelCnt> modWheel;
    std::unique_ptr<WheelCnt> pitchWheel;
    std::unique_ptr<VelIndClass> velocitySlider;
    std::unique_ptr<PianoPad> keyPad;
    juce::Image wheelHousingImage;
    int dragStartY = 0;
    bool dragging = false;
    juce::Image handleImage;

private:
    bool onHandle (int y) const { return (float) y < 20.0f * scale; }
    void placeWheel (WheelCnt&, float s);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KeyBrd)
};
