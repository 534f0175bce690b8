/*
 * Paints a label whose fill, border, font and text its owner sets field by field, and turns a
 * press inside its edges into a change message for whoever listens.
 */
#include "widgets/StsLabel.h"

#include "widgets/ArialFont.h"

StsLabel::StsLabel() = default;

StsLabel::~StsLabel() = default;

void StsLabel::mouseDown (const juce::MouseEvent& e)
{
    // A press on the top row or the left column (x or y of 0) sends nothing.
    if (e.x >= 1 && e.x < getWidth() && e.y >= 1 && e.y < getHeight())
        sendChangeMessage();
}

void StsLabel::paint (juce::Graphics& g)
{
    const auto area = getLocalBounds();
    // Mode 2 draws its border over the fill; mode 0 paints no background at all.
    if (labelMode >= 1)
    {
        g.setColour (fillColour);
        g.fillRect (area);
    }
    if (labelMode >= 2)
    {
        g.setColour (borderColour);
        g.drawRect (area, 1);
    }
    g.setColour (textColour);
    g.setFont (ArialFont::named (fontName, fontHeight, fontStyle));
    g.drawText (text, area, juce::Justification (justification), false);
}
