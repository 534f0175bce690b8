#pragma once

#include "widgets/StsBut.h"

// The look the host-slot dialog and the message box share: the whole main component veiled, a black
// rounded box with a shadow and a grey frame in its centre, "OK" and "CANCEL" at its bottom right.
// The box keeps its pixel size at every scale; layout centres it again when the window is resized,
// so its buttons stay inside the window. Message thread only.
class VeiledBox : public juce::Component,
                  public juce::ChangeBroadcaster
{
public:
    VeiledBox (int width, int height);
    ~VeiledBox() override;

    void paint (juce::Graphics&) override;

    // Covers (0, 0, w, h) and centres the box in it.
    void layout (int w, int h);

    // True when source is one of the two buttons.
    bool isButton (const juce::ChangeBroadcaster* source) const;

    std::unique_ptr<StsBut> cancelButton;
    std::unique_ptr<StsBut> okButton;
    int boxX = 0, boxHeight = 0, boxY = 0, boxWidth = 0;

protected:
    // A centred, non-editable message line of the box.
    static std::unique_ptr<juce::Label> makeTextLine (const juce::String& text);

    // Places the children for the box's current position.
    virtual void placeChildren() = 0;
    void placeButtons (int top);

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VeiledBox)
};
