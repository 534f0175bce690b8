#pragma once

#include "window/VeiledBox.h"

class Platform;

// The host-slot dialog of host-program mode: names the host program slot that "OK" stores the edit
// buffer into; the host's program changes rename it while it is open. OK acts only on a label the
// user could read: once the label changes, OK is held (greyed, taking no click or Return) until the
// new label has stood on screen for okHoldMs on the platform's clock. OK stores into the slot the
// label showed when it was clicked: a rename after the click does not retarget it.
// Modal while shown. Message thread only.
class UpdHostCont : public VeiledBox,
                    private stsbutChangeListener,
                    private juce::Timer
{
public:
    UpdHostCont (int slot, const juce::String& slotName, const Platform& platform);
    ~UpdHostCont() override;

    void paint (juce::Graphics&) override;

    // The slot and its 16-character name: "5: " and the name for slot 5. A label that changes holds OK.
    void showSlot (int slot, const juce::String& slotName);

    // How long a changed label stands on screen before OK takes a click or Return again: the time
    // to read it. okButton->isHeld() tells whether OK is held.
    static constexpr juce::uint32 okHoldMs = 300;

    int slot = -1;        // the slot the label names
    int shownSlot = -1;   // the slot the label showed when last painted; kept from OK's click on
    std::unique_ptr<juce::Label> slotLabel;

private:
    void placeChildren() override;
    void stsbutChanged (StsBut* button) override;
    void timerCallback() override;

    // The named slot is on screen now, unless OK has already been clicked on the one before.
    void takeNamedAsShown();

    // OK is held until the label, as it reads now, has stood on screen for okHoldMs.
    void holdOk();

    const Platform& platform;
    bool okClicked = false;
    bool changedLabelPainted = false;   // while OK is held: the label has been on screen since
    juce::uint32 changedLabelPaintedAt = 0;

    static constexpr int holdPollMs = 20;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (UpdHostCont)
};
