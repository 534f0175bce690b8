#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class PianoKey;

// The transparent layer over the key pad that finds the key under the mouse and plays it.
// Message thread only.
class KeyOverlay : public juce::Component
{
public:
    KeyOverlay();
    ~KeyOverlay() override;

    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;

    // The index of the key at (x, y) in overlay pixels, -1 for none.
    int keyAt (int x, int y) const;

    juce::Array<PianoKey*> keys;   // the pad's keys, not owned
    int keyCount = 0;
    int heldKey = -1;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KeyOverlay)
};
