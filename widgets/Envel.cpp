#include "widgets/Envel.h"

#include "widgets/StsCont.h"

#include <VorlanBinaryData.h>

#include <algorithm>
#include <cmath>

namespace
{
bool isPopupClick (const juce::MouseEvent& e)
{
    return e.mods.isCtrlDown() || e.mods.isRightButtonDown();
}

bool inside (float v, float centre, float s)
{
    return (centre - 7.0f) * s < v && v < (centre + 7.0f) * s;
}
} // namespace

Envel::Envel()
{
    using namespace VorlanBinaryData;
    backgroundImage = juce::ImageCache::getFromMemory (envel_background_png, envel_background_pngSize);
    overlayImage = juce::ImageCache::getFromMemory (envel_overlay_png, envel_overlay_pngSize);
    setOpaque (true);
    setBufferedToImage (true);
    rebuildPath();
}

Envel::~Envel()
{
    stopTimer();
}

void Envel::rebuildPath()
{
    const float k = timeScale;
    pointX[0] = originX;
    pointY[0] = topY + graphHeight;
    pointX[1] = pointX[0] + attack * k;
    pointY[1] = topY;
    pointX[2] = pointX[1] + decay * k;
    pointY[2] = 59.0f - sustain * levelScale;
    pointX[3] = pointX[2] + 56.0f * k;
    pointY[3] = pointY[2];
    pointX[4] = pointX[3] + release * k;
    pointY[4] = 59.0f;

    outline.clear();
    outline.startNewSubPath (pointX[0] * scale, pointY[0] * scale);
    for (int i = 1; i < 5; ++i)
        outline.lineTo (pointX[i] * scale, pointY[i] * scale);
    outline.closeSubPath();
}

int Envel::handleAt (int xi, int yi) const
{
    const float x = (float) xi, y = (float) yi, s = scale;
    if (inside (x, pointX[1], s) && inside (y, pointY[1], s))
        return 0;
    if (inside (x, pointX[4], s) && inside (y, pointY[4], s))
        return 2;
    if ((pointX[2] - 7.0f) * s < x && x < (pointX[3] + 7.0f) * s && inside (y, pointY[2], s))
        return 1;
    return -1;
}

void Envel::send (int reason, const Moved& moved)
{
    changeReason = reason;
    changes.push (reason, moved);
}

void Envel::mouseMove (const juce::MouseEvent& e)
{
    setMouseCursor (handleAt (e.x, e.y) >= 0 ? juce::MouseCursor::CrosshairCursor
                                              : juce::MouseCursor::NormalCursor);
}

void Envel::mouseDown (const juce::MouseEvent& e)
{
    dragging = false;
    popupPress = isPopupClick (e);
    if (popupPress)
    {
        send (StsReason::popupRequest);
        return;
    }
    // A press before the last release's late end goes on with the same gesture.
    stopTimer();
    activeHandle = handleAt (e.x, e.y);
    if (activeHandle < 0)
        return;
    pressX = e.x;
    pressY = e.y;
    // The first move counts even where the last drag ended: the press is where this drag stands.
    lastDragX = pressX;
    lastDragY = pressY;
    pressOnScreen = e.getScreenPosition();
    dragging = true;
    startValues[0] = attack;
    startValues[1] = decay;
    startValues[2] = sustain;
    startValues[3] = release;
    send (StsReason::gestureBegin);
}

void Envel::mouseDrag (const juce::MouseEvent& e)
{
    if (isPopupClick (e) || ! dragging)
        return;
    Moved moved;
    auto update = [&moved] (size_t index, float& target, float v)
    {
        if (v != target)
        {
            target = v;
            moved[index] = v;
        }
    };
    const auto tMax = (float) timeMax, lMax = (float) levelMax;
    // The pointer's way from the press, in the pixels of the layout now, counted from the press's point.
    const auto press = getLocalPoint (nullptr, pressOnScreen);
    const auto x = pressX + e.x - press.x, y = pressY + e.y - press.y;

    if (x != lastDragX)
    {
        lastDragX = x;
        const auto steps = (float) std::lround ((float) (x - pressX) / 1.5f);
        if (activeHandle == 0)
            update (0, attack, juce::jlimit (0.0f, tMax, startValues[0] + steps));
        else if (activeHandle == 1)
            update (1, decay, juce::jlimit (0.0f, tMax, startValues[1] + steps));
        else if (activeHandle == 2)
            update (3, release, juce::jlimit (0.0f, tMax, startValues[3] + steps));
    }
    if (y != lastDragY)
    {
        lastDragY = y;
        if (activeHandle == 1)
        {
            const auto steps = (float) std::lround ((float) (pressY - y) / 1.5f);
            update (2, sustain, juce::jlimit (0.0f, lMax, startValues[2] + steps));
        }
    }
    if (std::any_of (moved.begin(), moved.end(), [] (const auto& v) { return v.has_value(); }))
    {
        rebuildPath();
        repaint();
        send (StsReason::valueDragged, moved);
    }
}

void Envel::mouseUp (const juce::MouseEvent&)
{
    // A release ends what its press began, whatever key or button is down by then.
    if (! popupPress)
        startTimer (gestureEndDelayMs);
}

void Envel::timerCallback()
{
    stopTimer();
    send (StsReason::gestureEnd);
}

void Envel::resized()
{
    rebuildPath();
}

void Envel::paint (juce::Graphics& g)
{
    const int w = (int) (226.0f * scale), h = (int) (73.0f * scale);
    // The picture can end a fraction of a pixel short of the graph's edge; the graph is opaque.
    g.fillRect (getLocalBounds());
    // The framework clips the region to the picture and keeps the scale w / 226: nothing is stretched.
    g.drawImage (backgroundImage, 0, 0, w, h, 0, 0, 226, 82);
    g.setColour (juce::Colour (0xff5f4405));
    g.fillPath (outline);
    g.setColour (juce::Colour (0xffc9910e));
    g.strokePath (outline, juce::PathStrokeType (1.1f, juce::PathStrokeType::mitered, juce::PathStrokeType::butt));
    g.setColour (juce::Colour (0x4c000000));
    g.drawImage (overlayImage, 0, 0, w, h, 0, 0, 218, 73);
}
