#pragma once

#include "window/VeiledBox.h"

// The host-slot dialog of host-program mode: names the host program slot that "OK" stores the edit
// buffer into; the host's program changes rename it while it is open. OK stores into the slot the
// label showed on screen when OK was clicked: a rename not yet painted does not retarget it.
// Modal while shown. Message thread only.
class UpdHostCont : public VeiledBox,
                    private stsbutChangeListener
{
public:
    UpdHostCont (int slot, const juce::String& slotName);
    ~UpdHostCont() override;

    void paint (juce::Graphics&) override;

    // The slot and its 16-character name: "5: " and the name for slot 5.
    void showSlot (int slot, const juce::String& slotName);

    int slot = -1;        // the slot the label names
    int shownSlot = -1;   // the slot the label showed when last painted; kept from OK's click on
    std::unique_ptr<juce::Label> slotLabel;

private:
    void placeChildren() override;
    void stsbutChanged (StsBut* button) override;

    // The named slot is on screen now, unless OK has already been clicked on the one before.
    void takeNamedAsShown();

    bool okClicked = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (UpdHostCont)
};
