#pragma once

#include "pages/ControlSet.h"

#include <juce_gui_basics/juce_gui_basics.h>

class MidiCntrState;

// The group focus overlay: a second set of the 18 section panels, one of which it shows alone at
// scale 1 (smaller where the area is too small), centred over a dark veil. Its edits take the
// editor page's road. A click on the veil sends its change message (the owner closes it). Message
// thread only.
class FlashPanel : public juce::Component,
                   public juce::ChangeBroadcaster
{
public:
    explicit FlashPanel (MidiCntrState* state);
    ~FlashPanel() override;

    void mouseDown (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;
    void resized() override {}

    // The overlay's controls and graphs repaint only when they become live again.
    void stopLiveRepaint() { controlSet.setLiveRepaint (false); }

    // Opening: the overlay's panel of the given index, centred in area (the owner's coordinates,
    // below the button bar); the overlay goes live and the page's controls deferred.
    void showGroup (int panelIndex, juce::Rectangle<int> area, ControlSet& page);

    // Closing: hidden, deferred, and the page's controls live again.
    void hideGroup (ControlSet& page);

    void setParamValue (StsCont* control, int value) { controlSet.setParamValue (control, value); }

    // The overlay's width for a user-interface scale, computed as the layout does (in float).
    static int overlayWidth (float uiScale) { return (int) (uiScale * 1607.0f); }

    MidiCntrState* const midiCntrState;
    ControlSet controlSet;
    juce::Array<StsCont*>& paramControls { controlSet.paramControls };
    SectionPanel* shownGroup = nullptr;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FlashPanel)
};
