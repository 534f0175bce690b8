/*
 * Builds the dimmed transfer overlay from a back bar, a fill bar, a text label and a cancel
 * button, and keeps the box centred on every resize. setProgress clamps each reported step and
 * widens the fill bar to match.
 */
#include "widgets/ProgBar.h"

#include "widgets/ArialFont.h"

namespace
{
std::unique_ptr<juce::TextButton> makeBar (juce::Colour colour, juce::Colour onColour)
{
    auto bar = std::make_unique<juce::TextButton>();
    bar->setColour (juce::TextButton::buttonColourId, colour);
    bar->setColour (juce::TextButton::buttonOnColourId, onColour);
    return bar;
}
} // namespace

ProgBar::ProgBar (int ownerWidth, int ownerHeight)
{
    barBack = makeBar (juce::Colour (0xff767681), juce::Colour (0xff9b9ba6));
    addAndMakeVisible (*barBack);

    barFill = makeBar (juce::Colour (0xff37a6c8), juce::Colour (0xff113f48));
    barFill->setConnectedEdges (juce::Button::ConnectedOnRight);   // a square end where the empty part begins
    addAndMakeVisible (*barFill);

    label = std::make_unique<juce::Label> (juce::String(), "-");
    label->setFont (ArialFont::get (18.0f, juce::Font::bold));
    label->setJustificationType (juce::Justification::centred);
    label->setColour (juce::Label::textColourId, juce::Colour (0xfffcf5f5));
    label->setEditable (false);
    addAndMakeVisible (*label);

    cancelButton = std::make_unique<StsBut> ("CANCEL", cancelCommand, StsButType::dialogButton);
    cancelButton->setup (0, 0, 60, 24, false);
    addAndMakeVisible (*cancelButton);

    // Comes last because it triggers resized, which places the children created above.
    setBounds (0, 0, ownerWidth, ownerHeight);
}

void ProgBar::resized()
{
    boxX = (getWidth() - boxWidth) / 2;
    // An 800 x 600 owner puts the box at 200, 280.
    boxY = (getHeight() - boxHeight) / 2;
    barBack->setBounds (boxX, boxY, 384, 24);
    barFill->setBounds (boxX, boxY, 3 * value, 24);
    label->setBounds (boxX, boxY + 40, 88, 24);
    cancelButton->setBounds (boxX + 319, boxY + 40, 60, 24);
}

void ProgBar::setProgress (int v, const juce::String& t)
{
    // A step of 200 is held to 127, giving a fill of 381 pixels.
    value = juce::jlimit (minimum, maximum, v);
    text = t;
    label->setText (t, juce::dontSendNotification);
    barFill->setSize (3 * value, barFill->getHeight());
}

ProgBar::~ProgBar()
{
    label.reset();
    cancelButton.reset();
    barFill.reset();
    barBack.reset();
}

void ProgBar::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (0x55000000));
    g.setColour (juce::Colour (0xff050606));
    // Dark rounded plates are drawn behind the bar and the label, which paint on top as child
    // components.
    g.fillRoundedRectangle (barBack->getBounds().withSize (384, 24).toFloat(), 10.0f);
    g.fillRoundedRectangle (label->getBounds().toFloat(), 5.0f);
}
