#include "window/UpdHostCont.h"

#include "widgets/ArialFont.h"

UpdHostCont::UpdHostCont (int firstSlot, const juce::String& slotName) : VeiledBox (500, 200)
{
    slotLabel = makeTextLine ({});
    addAndMakeVisible (*slotLabel);
    showSlot (firstSlot, slotName);
    okButton->addStsbutListener (this);
}

UpdHostCont::~UpdHostCont() = default;

void UpdHostCont::showSlot (int newSlot, const juce::String& slotName)
{
    slot = newSlot;
    slotLabel->setText (juce::String (newSlot) + ": " + slotName, juce::dontSendNotification);

    // Off screen no paint is to come: the label shows the slot the moment the dialog is on screen.
    if (! isShowing())
        takeNamedAsShown();
}

void UpdHostCont::takeNamedAsShown()
{
    if (! okClicked)
        shownSlot = slot;
}

void UpdHostCont::stsbutChanged (StsBut* button)
{
    // Told on the click itself, before the button's change message: a paint meanwhile changes nothing.
    if (button == okButton.get())
        okClicked = true;
}

void UpdHostCont::placeChildren()
{
    slotLabel->setBounds (boxX, boxY + 50, boxWidth, 24);
    placeButtons (164);
}

void UpdHostCont::paint (juce::Graphics& g)
{
    // A paint that covers the label puts what it names on screen.
    if (g.clipRegionIntersects (slotLabel->getBounds()))
        takeNamedAsShown();

    VeiledBox::paint (g);
    g.setColour (juce::Colour (0xffffffff));
    g.setFont (ArialFont::get (18.0f));
    g.drawText ("Current Host FX program:", boxX, boxY + 15, boxWidth, 24, juce::Justification::centred, true);
    g.drawText ("Select the Host FX Program slot to be updated!", boxX, boxY + 85, boxWidth, 24,
                juce::Justification::centred, true);
}
