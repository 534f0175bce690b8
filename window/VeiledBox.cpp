/*
 * Draws and places the veiled dialog box that the host-slot dialog and the message box build on.
 * The constructor makes both buttons. layout then centres the box in the area it is given and
 * calls the subclass's placeChildren, which positions its own children and the buttons from boxX
 * and boxY. paint draws the veil, the shadow, the box and its frame, in that order; a subclass
 * calls it first and then draws its own text over the box.
 */
#include "window/VeiledBox.h"

#include "widgets/ArialFont.h"
#include "window/CommandIds.h"

VeiledBox::VeiledBox (int width, int height) : boxHeight (height), boxWidth (width)
{
    cancelButton = std::make_unique<StsBut> ("CANCEL", CommandId::dialogButton, StsButType::dialogButton);
    okButton = std::make_unique<StsBut> ("OK", CommandId::dialogButton, StsButType::dialogButton);
    addAndMakeVisible (*cancelButton);
    addAndMakeVisible (*okButton);
}

VeiledBox::~VeiledBox() = default;

void VeiledBox::layout (int w, int h)
{
    // The box keeps its own size and is only moved. For w 1000 and boxWidth 500, boxX is 250; an
    // area narrower than the box gives a negative boxX.
    boxX = (w - boxWidth) / 2;
    boxY = (h - boxHeight) / 2;
    setBounds (0, 0, w, h);
    // Runs after boxX and boxY are set, because every child position is computed from them.
    placeChildren();
}

void VeiledBox::placeButtons (int top)
{
    // With a 500-wide box, CANCEL spans 280 to 340 and OK spans 368 to 428, so OK ends 72 pixels
    // before the right edge.
    okButton->setup (boxX + 368, boxY + top, 60, 24, true);
    cancelButton->setup (boxX + 280, boxY + top, 60, 24, true);
}

bool VeiledBox::isButton (const juce::ChangeBroadcaster* source) const
{
    return source == okButton.get() || source == cancelButton.get();
}

std::unique_ptr<juce::Label> VeiledBox::makeTextLine (const juce::String& text)
{
    auto label = std::make_unique<juce::Label> (juce::String(), text);
    label->setFont (ArialFont::get (18.0f));
    label->setJustificationType (juce::Justification::centred);
    label->setEditable (false, false, false);
    label->setColour (juce::Label::textColourId, juce::Colour (0xfffcf5f5));
    return label;
}

void VeiledBox::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (0x55000000));
    const auto box = juce::Rectangle<int> (boxX, boxY, boxWidth, boxHeight).toFloat();
    g.setColour (juce::Colour (0x56000000));
    // The shadow is drawn first, 10 pixels down and right, so the opaque box drawn next covers all
    // of it except that offset.
    g.fillRoundedRectangle (box.translated (10.0f, 10.0f), 10.0f);
    g.setColour (juce::Colour (0xff000000));
    g.fillRoundedRectangle (box, 10.0f);
    g.setColour (juce::Colour (0xff777777));
    g.drawRoundedRectangle (box, 10.0f, 2.0f);
}
