#pragma once

#include "window/VeiledBox.h"

class Platform;

// The host-slot dialog of host-program mode: names the host program slot that "OK" stores the edit
// buffer into; the host's program changes rename it while it is open. OK acts only on a label the
// user could read: once the label changes, OK is held (greyed, taking no click or Return) until the
// new label has stood on screen for okHoldMs on the platform's clock. OK stores into the slot the
// label named when OK took the click: a rename after the click does not retarget it.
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

    // The slot OK stores into: the one the label named when OK took its click, or the one it names
    // now while OK has taken none.
    int slotToStore() const noexcept { return okClicked ? slotAtClick : slot; }

    int slot = -1;   // the slot the label names
    std::unique_ptr<juce::Label> slotLabel;

private:
    void placeChildren() override;
    void stsbutChanged (StsBut* button) override;
    void timerCallback() override;

    // OK is held until the label, as it reads now, has stood on screen for okHoldMs.
    void holdOk();

    const Platform& platform;
    bool okClicked = false;
    int slotAtClick = -1;
    bool changedLabelPainted = false;   // while OK is held: the label has been on screen since
    juce::uint32 changedLabelPaintedAt = 0;

    static constexpr int holdPollMs = 20;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (UpdHostCont)
};
