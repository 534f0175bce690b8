#include "window/AboutPanel.h"

#include "widgets/ArialFont.h"

#include <VorlanBinaryData.h>

AboutPanel::AboutPanel()
{
    using namespace VorlanBinaryData;
    boxImage = juce::ImageCache::getFromMemory (about_box_png, about_box_pngSize);
    logoImage = juce::ImageCache::getFromMemory (about_logo_png, about_logo_pngSize);
}

AboutPanel::~AboutPanel()
{
    stopTimer();
}

void AboutPanel::startClosingTimer (int durationMs)
{
    if (durationMs <= 0)
        return;
    timerRunning = true;
    startTimer (durationMs);
}

void AboutPanel::mouseDown (const juce::MouseEvent&)
{
    sendChangeMessage();
}

void AboutPanel::resized()
{
    boxX = juce::jlimit (0, homeX, (getWidth() - boxWidth) / 2);
    boxY = juce::jlimit (0, homeY, (getHeight() - boxHeight) / 2);
}

void AboutPanel::timerCallback()
{
    timerRunning = false;
    stopTimer();
    sendChangeMessage();
}

void AboutPanel::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (0x55000000));

    g.setColour (juce::Colour (0xff000000));
    g.drawImage (boxImage, boxX, boxY, boxWidth, boxHeight, 0, 0, boxWidth, boxHeight);

    g.setColour (juce::Colour (0xff95b3f3));
    g.setFont (ArialFont::get (15.0f));
    g.drawText ("Version: " + version, boxX + 36, boxY + 120, 200, 30, juce::Justification::centredLeft, true);

    g.drawImageAt (logoImage, boxX + 50, boxY + 282);
}
