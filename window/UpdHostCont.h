#pragma once

#include "window/VeiledBox.h"

// The host-slot dialog of host-program mode: names the host program slot that "OK" stores the edit
// buffer into; the host's program changes rename it while it is open. Modal while shown.
// Message thread only.
class UpdHostCont : public VeiledBox
{
public:
    UpdHostCont (int slot, const juce::String& slotName);
    ~UpdHostCont() override;

    void paint (juce::Graphics&) override;

    // The slot and its 16-character name: "5: " and the name for slot 5.
    void showSlot (int slot, const juce::String& slotName);

    int slot = -1;
    std::unique_ptr<juce::Label> slotLabel;

private:
    void placeChildren() override;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (UpdHostCont)
};
