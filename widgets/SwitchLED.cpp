/*
 * Draws an LED frame and a caption, and flips switchedOn on a press over the LED, telling
 * listeners by a change message.
 */
#include "widgets/SwitchLED.h"

#include "widgets/ArialFont.h"

#include <VorlanBinaryData.h>

SwitchLED::SwitchLED()
{
    ledImage = juce::ImageCache::getFromMemory (VorlanBinaryData::led_switch_png, VorlanBinaryData::led_switch_pngSize);
}

SwitchLED::~SwitchLED() = default;

void SwitchLED::mouseDown (const juce::MouseEvent& e)
{
    // Presses on the caption, right of x 19, are ignored.
    if (e.x > 19)
        return;
    switchedOn = ! switchedOn;
    sendChangeMessage();
    repaint();
}

void SwitchLED::paint (juce::Graphics& g)
{
    g.setColour (juce::Colours::black);
    // Either frame is drawn at its own 14 x 9 size, 5 pixels down.
    g.drawImage (ledImage, 0, 5, 14, 9, switchedOn ? 15 : 0, 0, 14, 9);
    g.setColour (captionColour);
    g.setFont (ArialFont::get (captionHeight));
    g.drawText (caption, 20, 0, 140, 18, juce::Justification::centredLeft, true);
}
