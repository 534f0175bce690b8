#include "window/MsgCont.h"

MsgCont::MsgCont (const juce::String& text, bool question) : VeiledBox (460, 100), isQuestion (question)
{
    textLabel = makeTextLine (text);
    addAndMakeVisible (*textLabel);
}

MsgCont::~MsgCont() = default;

void MsgCont::placeChildren()
{
    textLabel->setBounds (boxX, boxY + 10, boxWidth, 24);
    placeButtons (64);
    cancelButton->setVisible (isQuestion);
}
