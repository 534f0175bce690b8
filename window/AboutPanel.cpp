/*
 * Draws the about picture over a translucent veil and closes by change message on a click or when
 * its timer ends. resized fits the picture's scale and position to the panel, and paint draws
 * through a transform built from them, so box, text and logo keep their positions in unscaled
 * picture pixels.
 */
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
    // A duration of 0 or less starts nothing and leaves a running timer as it was.
    if (durationMs <= 0)
        return;
    timerRunning = true;
    startTimer (durationMs);
}

void AboutPanel::mouseDown (const juce::MouseEvent&)
{
    sendChangeMessage();
}

juce::Point<int> AboutPanel::pictureSize() const
{
    // In each direction the larger of the box's size and the logo's far edge.
    return { juce::jmax (boxWidth, logoX + logoImage.getWidth()), juce::jmax (boxHeight, logoY + logoImage.getHeight()) };
}

juce::Rectangle<int> AboutPanel::pictureArea() const
{
    // The scaled size from the box's corner, rounded outward to whole pixels.
    const auto size = pictureSize().toFloat() * pictureScale;
    return juce::Rectangle<float> ((float) boxX, (float) boxY, size.x, size.y).getSmallestIntegerContainer();
}

void AboutPanel::resized()
{
    constexpr int margin = 8;   // around a picture drawn smaller
    const auto size = pictureSize();
    // The smaller of the width and height fits after 8-pixel margins, capped at 1 so the picture
    // never grows and floored at 0.1; a 460-wide picture in a 400-wide panel gives (400 - 16) /
    // 460, about 0.83.
    pictureScale = juce::jlimit (0.1f, 1.0f, juce::jmin ((float) (getWidth() - 2 * margin) / (float) size.x,
                                                     (float) (getHeight() - 2 * margin) / (float) size.y));
    const auto shown = size.toFloat() * pictureScale;
    // Centred, but never right of or below the home corner 300, 100, nor left of or above 0.
    boxX = juce::jlimit (0, homeX, (int) (((float) getWidth() - shown.x) / 2.0f));
    boxY = juce::jlimit (0, homeY, (int) (((float) getHeight() - shown.y) / 2.0f));
}

void AboutPanel::timerCallback()
{
    // The timer fires once: it stops on its first tick.
    timerRunning = false;
    stopTimer();
    sendChangeMessage();
}

void AboutPanel::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (0x55000000));

    // Scale then translation, so boxX and boxY stay panel pixels while drawing below uses picture
    // pixels.
    g.addTransform (juce::AffineTransform::scale (pictureScale).translated ((float) boxX, (float) boxY));

    g.setColour (juce::Colour (0xff000000));
    g.drawImage (boxImage, 0, 0, boxWidth, boxHeight, 0, 0, boxWidth, boxHeight);

    g.setColour (juce::Colour (0xff95b3f3));
    g.setFont (ArialFont::get (15.0f));
    g.drawText ("Version: " + version, 36, 120, 200, 30, juce::Justification::centredLeft, true);

    g.drawImageAt (logoImage, logoX, logoY);
}
