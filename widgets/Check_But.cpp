/*
 * Draws a check box from three cached images, plus a caption beside it. A press flips ticked and
 * broadcasts a change. A release only clears the pressed look. With ownCaption set, paint draws
 * the caption inside the box's own bounds; otherwise the parent calls paintCaption from its paint.
 */
#include "widgets/Check_But.h"

#if VORLAN_MIDI_SYNC

#include "widgets/ArialFont.h"

#include <VorlanBinaryData.h>

Check_But::Check_But()
{
    using namespace VorlanBinaryData;
    tickedImage = juce::ImageCache::getFromMemory (check_ticked_png, check_ticked_pngSize);
    untickedImage = juce::ImageCache::getFromMemory (check_unticked_png, check_unticked_pngSize);
    pressedImage = juce::ImageCache::getFromMemory (check_pressed_png, check_pressed_pngSize);
    setSize (30, 30);
}

Check_But::~Check_But() = default;

void Check_But::mouseDown (const juce::MouseEvent&)
{
    pressed = true;
    // The state flips on the press, not the release, and the change message is sent at once.
    ticked = ! ticked;
    repaint();
    sendChangeMessage();
}

void Check_But::mouseUp (const juce::MouseEvent&)
{
    pressed = false;
    repaint();
}

void Check_But::paint (juce::Graphics& g)
{
    if (ownCaption)
    {
        g.setColour (captionColour);
        g.setFont (ArialFont::get (captionHeight));
        g.drawText (caption, 30, 0, 300, 15, juce::Justification::centredLeft, true);
    }
    // While the box is held, the pressed image shows whatever the tick state.
    const auto& image = pressed ? pressedImage : (ticked ? tickedImage : untickedImage);
    g.setColour (juce::Colours::black);
    g.drawImage (image, 2, 2, 20, 11, 0, 0, image.getWidth(), image.getHeight());
}

void Check_But::paintCaption (juce::Graphics& g)
{
    // Already drawn by paint, so it is skipped here to avoid drawing it twice.
    if (ownCaption)
        return;
    g.setColour (captionColour);
    g.setFont (ArialFont::get (captionHeight));
    // getX and getY shift the caption into the parent's coordinates, 30 pixels right of the box's
    // left edge.
    g.drawText (caption, getX() + 30, getY(), 300, 15, juce::Justification::centredLeft, true);
}

#endif
