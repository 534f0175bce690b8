#include "window/MsgCont.h"

MsgCont::MsgCont (const juce::String& text) : VeiledBox (460, 100)
{
    textLabel = makeTextLine (text);
    addAndMakeVisible (*textLabel);
}

MsgCont::~MsgCont() = default;

void MsgCont::placeChildren()
{
    textLabel->setBounds (boxX, boxY + 10, boxWidth, 24);
    placeButtons (64);
    cancelButton->setVisible (false);
}
