#include "window/UpdHostCont.h"

#include "core/Platform.h"
#include "widgets/ArialFont.h"

namespace
{
juce::String labelText (int slot, const juce::String& slotName)
{
    return juce::String (slot) + ": " + slotName;
}
} // namespace

UpdHostCont::UpdHostCont (int firstSlot, const juce::String& slotName, const Platform& platformToUse)
    : VeiledBox (500, 200), platform (platformToUse)
{
    // The first label comes with the dialog: OK is not held for it.
    slotLabel = makeTextLine (labelText (firstSlot, slotName));
    addAndMakeVisible (*slotLabel);
    slot = firstSlot;
    okButton->addStsbutListener (this);
}

UpdHostCont::~UpdHostCont() = default;

void UpdHostCont::showSlot (int newSlot, const juce::String& slotName)
{
    slot = newSlot;
    const auto text = labelText (newSlot, slotName);

    if (text != slotLabel->getText())
    {
        slotLabel->setText (text, juce::dontSendNotification);
        holdOk();
    }
}

void UpdHostCont::holdOk()
{
    okButton->setHeld (true);

    // Off screen the label is as good as read the moment it comes on screen, as at the opening.
    changedLabelPainted = ! isShowing();
    changedLabelPaintedAt = platform.millisecondCounter();
    startTimer (holdPollMs);
}

void UpdHostCont::timerCallback()
{
    if (! changedLabelPainted || platform.millisecondCounter() - changedLabelPaintedAt < okHoldMs)
        return;

    stopTimer();
    okButton->setHeld (false);
}

void UpdHostCont::stsbutChanged (StsBut* button)
{
    // Told on the click itself, before the button's change message: a rename meanwhile changes nothing.
    if (button == okButton.get() && ! okClicked)
    {
        okClicked = true;
        slotAtClick = slot;
    }
}

void UpdHostCont::placeChildren()
{
    slotLabel->setBounds (boxX, boxY + 50, boxWidth, 24);
    placeButtons (164);
}

void UpdHostCont::paint (juce::Graphics& g)
{
    // A paint that covers the label puts it on screen: a changed label's reading time starts there.
    if (okButton->isHeld() && ! changedLabelPainted && g.clipRegionIntersects (slotLabel->getBounds()))
    {
        changedLabelPainted = true;
        changedLabelPaintedAt = platform.millisecondCounter();
    }

    VeiledBox::paint (g);
    g.setColour (juce::Colour (0xffffffff));
    g.setFont (ArialFont::get (18.0f));
    g.drawText ("Current Host FX program:", boxX, boxY + 15, boxWidth, 24, juce::Justification::centred, true);
    g.drawText ("Select the Host FX Program slot to be updated!", boxX, boxY + 85, boxWidth, 24,
                juce::Justification::centred, true);
}
