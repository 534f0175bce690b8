#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class MidiCntrState;

// The miniature keyboard over the MIDI note range on which the user picks the octave the key pad
// starts at (written to the controller state's keyboardOctave). Message thread only.
class OctaveKeyClass : public juce::Component,
                       public juce::ChangeBroadcaster
{
public:
    OctaveKeyClass (MidiCntrState& owner, int noteSpan);
    ~OctaveKeyClass() override;

    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;

    // The first note of the octave under strip position x (0, 12, ... 72).
    int noteAt (float x) const;

    MidiCntrState* owner = nullptr;
    float scale = 1.0f;
    int selectedNote = 0;
    int noteSpan = 94;
    juce::Image stripImage;

private:
    void choose (int x);
    static int octavePixel (int note);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (OctaveKeyClass)
};
