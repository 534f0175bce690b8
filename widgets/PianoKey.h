#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class MidiCntrState;

// One key of the on-screen pad: plays its note on the synthesizer (never the host) and shows its
// state after a short delay. Message thread only.
class PianoKey : public juce::Component,
                 public juce::ChangeBroadcaster,
                 public juce::Timer
{
public:
    PianoKey (MidiCntrState& owner, int keyType, int keyIndex);
    ~PianoKey() override;

    void paint (juce::Graphics&) override;
    void timerCallback() override;

    // y is the mouse y in the overlay's pixels (velocity from the click height when the slider is low).
    void noteOn (int y);
    void noteOff();

    // The note-on velocity for a click at height y, or -1 when the click plays nothing.
    int velocityFor (int y) const;

    static constexpr int onPaintDelayMs = 20;
    static constexpr int offPaintDelayMs = 30;

    MidiCntrState* owner = nullptr;
    float keyX = 0.0f, keyY = 0.0f, keyWidth = 0.0f, keyHeight = 0.0f;
    float hitLeft = 0.0f;
    bool paintedDown = false;
    bool sounding = false;
    float scale = 1.0f;
    int keyType = 0;
    int keyIndex = 0;
    int velocity = 0;

private:
    int note() const;
    void sendNote (bool on, int noteNumber, int noteVelocity, int channel) const;

    // The note and channel of the sounding note-on: its note-off must use them, whatever the
    // octave and channel are by the time the key is let go.
    int soundingNote = 0;
    int soundingChannel = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PianoKey)
};
