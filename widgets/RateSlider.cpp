/*
 * A millisecond slider drawn from a strip picture. Presses on the arrow ends start a repeating
 * timer that steps the value, and presses in the track allow dragging. Each change goes through
 * moveTo, which clamps, repaints and notifies listeners.
 */
#include "widgets/RateSlider.h"

#if VORLAN_MIDI_SYNC

#include "widgets/ArialFont.h"

#include <VorlanBinaryData.h>

RateSlider::RateSlider()
{
    using namespace VorlanBinaryData;
    normalStrip = juce::ImageCache::getFromMemory (rate_normal_png, rate_normal_pngSize);
    pressedStrip = juce::ImageCache::getFromMemory (rate_pressed_png, rate_pressed_pngSize);
    setSize (200, 18);
}

RateSlider::~RateSlider()
{
    stopTimer();
}

void RateSlider::moveTo (int v)
{
    // Values are whole milliseconds clamped to 0..maximum; a step below zero stays at 0.
    value = v < 0 ? 0.0f : juce::jmin ((float) v, maximum);
    repaint();
    sendChangeMessage();
}

void RateSlider::mouseDown (const juce::MouseEvent& e)
{
    leftPressed = rightPressed = dragging = false;
    if (e.x <= 17)
    {
        leftPressed = true;
        repeatStep = -1;
        // The first step comes when the timer first fires, 100 ms after the press, not on the
        // press itself.
        startTimer (repeatMs);
    }
    else if (e.x >= 183)
    {
        rightPressed = true;
        repeatStep = 1;
        startTimer (repeatMs);
    }
    else
    {
        dragging = true;
    }
}

void RateSlider::timerCallback()
{
    moveTo ((int) ((float) repeatStep + value));
}

void RateSlider::mouseDrag (const juce::MouseEvent& e)
{
    // A zero scale would divide by zero; such a slider has no track to drag.
    if (! dragging || pixelsPerUnit <= 0.0f)
        return;
    // At x 100 the track offset is 82, and 82 / 0.164 gives 500 ms.
    moveTo ((int) ((float) (e.x - trackLeft) / pixelsPerUnit));
}

void RateSlider::mouseUp (const juce::MouseEvent&)
{
    leftPressed = rightPressed = false;
    stopTimer();
    repaint();
}

void RateSlider::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (0xffffffff));
    g.setColour (juce::Colours::black);
    g.drawImage (normalStrip, 0, 0, 200, 18, 0, 0, normalStrip.getWidth(), normalStrip.getHeight());
    if (leftPressed)
        g.drawImage (pressedStrip, 0, 0, 18, 18, 0, 0, 18, 18);
    if (rightPressed)
        g.drawImage (pressedStrip, 182, 0, 18, 18, 182, 0, 18, 18);

    const int p = (int) (value * pixelsPerUnit);
    g.setColour (juce::Colour (0xff000000));
    // Blacks out the track from the value's pixel to its end: at 500 ms, that is 82 pixels
    // starting at x 100.
    g.fillRect (trackLeft + p, 1, trackWidth - p, 16);

    g.setColour (juce::Colour (0xfffff2ff));
    g.setFont (ArialFont::get (13.0f));
    g.drawText (juce::String ((int) value) + " ms", 28, 0, 140, 18, juce::Justification::centred, true);
}

#endif
