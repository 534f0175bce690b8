/*
 * Builds the rename box: a name editor limited to 16 characters over a row with Cancel at the left
 * and OK at the right, each given its own command number.
 */
#include "widgets/RenameCnt.h"

RenameCnt::RenameCnt()
{
    okButton = std::make_unique<StsBut> ("OK", okCommand, StsButType::dialogButton);
    okButton->setup (130, 26, 50, 18, true);
    addAndMakeVisible (*okButton);

    cancelButton = std::make_unique<StsBut> ("Cancel", cancelCommand, StsButType::dialogButton);
    cancelButton->setup (0, 26, 50, 18, true);
    addAndMakeVisible (*cancelButton);

    nameEditor = std::make_unique<juce::TextEditor>();
    nameEditor->setInputRestrictions (16);
    nameEditor->setBounds (0, 0, 180, 24);
    addAndMakeVisible (*nameEditor);

    setSize (180, 43);
}

RenameCnt::~RenameCnt()
{
    // Children are released in reverse order of creation, before the members go.
    nameEditor.reset();
    cancelButton.reset();
    okButton.reset();
}

void RenameCnt::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (0xff221414));
}

void RenameCnt::focusOfChildComponentChanged (FocusChangeType)
{
    if (nameEditor != nullptr && nameEditor->hasKeyboardFocus (false))
        nameEditor->setSelectAllWhenFocused (false);
}
