/*
 * Runs the gestures and drawing of one parameter control. Each press, drag, wheel step or click
 * becomes a proposed value and a reason pushed into the change queue. The owner reads changeReason
 * and newValue in its change callback and answers with setValue, which clamps, stores the shown
 * value and text, and repaints. proposedValue follows the newest proposal, so wheel steps and
 * drags made before the owner answers build on each other. A release starts a short timer whose
 * callback sends gestureEnd, and a new press stops that timer. Layout is in unscaled units
 * multiplied by scale.
 */
#include "widgets/StsCont.h"

#include "model/WaveBank.h"
#include "widgets/ArialFont.h"
#include "widgets/Picture.h"

#include <VorlanBinaryData.h>

#include <cmath>

namespace
{
// A control-click counts the same as a right click.
bool isPopupClick (const juce::MouseEvent& e)
{
    return e.mods.isCtrlDown() || e.mods.isRightButtonDown();
}
} // namespace

StsCont::StsCont() = default;

StsCont::~StsCont()
{
    stopTimer();
}

// Only the pictures of the given type are loaded; with an unknown type none are loaded, and paint
// then draws only the background or fill.
void StsCont::setup (int id, const juce::String& caption, int min, int max, int type, int spareValue, int boxW)
{
    paramId = id;
    name = caption;
    minValue = min;
    maxValue = max;
    controlType = type;
    spare = spareValue;
    boxWidth = boxW;
    currentValue = 0;

    using namespace VorlanBinaryData;
    switch (type)
    {
        case StsContType::valueBox:
        case StsContType::valueBox2:
            boxImage = picture (cont_box_png, cont_box_pngSize);
            boxEndImage = picture (cont_box_end_png, cont_box_end_pngSize);
            boxOverlayImage = picture (cont_box_overlay_png, cont_box_overlay_pngSize);
            break;
        case StsContType::switchLeft:
        case StsContType::switchCentred:
            switchImage = picture (cont_switch_png, cont_switch_pngSize);
            break;
        case StsContType::knob:
            knobImage = picture (cont_knob_png, cont_knob_pngSize);
            knobFrame = 0;
            // The span between the bounds, used by setValue to pick a knob frame; when min equals
            // max it is 0, and the frame then stays at 0.
            knobRange = max - min;
            break;
        case StsContType::faceBox:
            boxImage = picture (cont_box_png, cont_box_pngSize);
            boxEndImage = picture (cont_box_end_png, cont_box_end_pngSize);
            waveBoxOverlayImage = picture (cont_wave_overlay_png, cont_wave_overlay_pngSize);
            break;
        case StsContType::faceBoxSmall:
            boxImage = picture (cont_box_png, cont_box_pngSize);
            boxEndImage = picture (cont_box_end_png, cont_box_end_pngSize);
            break;
        default:
            break;
    }
}

void StsCont::setValue (int value, const juce::String& text)
{
    // The upper bound is applied first, so when max is below min the result is min.
    const int v = juce::jmax (juce::jmin (value, maxValue), minValue);
    // This is recorded before the early return, so a wheel step or drag after an unchanged
    // write-back still starts from the owner's value.
    proposedValue = v;
    if (v == currentValue)
        return;
    currentValue = v;

    if (controlType == StsContType::knob && knobRange != 0)
    {
        // For example, with min 0 and max 127: v 0 gives (290 − 127 × 290 / 127) / 5.35 = 0, and v
        // 127 gives 290 / 5.35 ≈ 54.2, which rounds to frame 54. The clamp keeps the frame from 0
        // to 56 for any range.
        double f = (290.0 - (double) (minValue + knobRange - v) * (290.0 / (double) knobRange)) / 5.35;
        f = juce::jlimit (0.0, 56.0, f);
        knobFrame = (int) std::nearbyint (f);
    }

    valueText = text;
    // With liveRepaint off, the control does not repaint itself and only sets repaintPending.
    if (liveRepaint)
        repaint();
    else
        repaintPending = true;
}

void StsCont::setBackground (const juce::Image& source)
{
    const int w = getWidth(), h = getHeight();
    // A control that has no size yet keeps no background and stays non-opaque.
    if (w < 1 || h < 1)
        return;
    hasBackground = true;
    setOpaque (true);

    juce::Image copy (juce::Image::ARGB, w, h, true);
    {
        juce::Graphics g (copy);
        g.drawImage (source, 0, 0, w, h, 0, 0, w, h);
    }
    backgroundImage = copy;
}

void StsCont::send (int reason)
{
    // changeReason is set now, and the queue carries the reason and value as a pair. Its callback
    // writes both back just before the synchronous message, so each listener sees the values that
    // were sent, even if later sends changed these fields.
    changeReason = reason;
    changes.push (reason, newValue);
}

void StsCont::propose (int value, int reason)
{
    proposedValue = value;
    newValue = value;
    send (reason);
}

void StsCont::toggle()
{
    // Works from the last proposal, and any value other than 0 goes to 0. Two quick clicks before
    // the owner answers therefore propose 1 and then 0.
    propose (proposedValue == 0 ? 1 : 0, StsReason::toggleClicked);
}

void StsCont::mouseDown (const juce::MouseEvent& e)
{
    // popupPress stays set until the next press, so mouseUp ignores the release of this press.
    popupPress = isPopupClick (e);
    if (popupPress)
    {
        dragging = false;
        send (StsReason::popupRequest);
        return;
    }
    // A press before the last release's late end goes on with the same gesture.
    stopTimer();
    mouseDownX = e.x;
    mouseDownY = e.y;
    pressOnScreen = e.getScreenPosition();
    const auto x = (float) e.x, y = (float) e.y;

    switch (controlType)
    {
        case StsContType::valueBox:
        case StsContType::valueBox2:
            // Only a press in the top 18-unit strip, where the box is drawn, arms the click;
            // mouseUp checks the release against the same strip.
            if (y < 18.0f * scale)
                clickArmed = true;
            break;
        case StsContType::switchLeft:
            if (x < 25.0f * scale)
                toggle();
            break;
        case StsContType::switchCentred:
        {
            // For example, baseWidth 60 gives h 20, so the hit area runs from 20 × scale to 40 ×
            // scale: 20 units centred on the control.
            const int h = (baseWidth - 20) / 2;
            if ((float) h * scale < x && x < (float) (h + 20) * scale)
                toggle();
            break;
        }
        case StsContType::knob:
        case StsContType::faceBox:
        case StsContType::faceBoxSmall:
            dragging = true;
            // The drag counts from the last proposal. dragX and dragY are reset so that a wheel
            // step before any movement sees zero steps.
            dragStartValue = proposedValue;
            dragX = dragY = 0;
            send (StsReason::gestureBegin);
            break;
        default:
            break;
    }
}

int StsCont::dragSteps() const
{
    // A knob with max 127 moves 1 step per pixel, a knob with max below 15 moves 1 step per 15
    // pixels, and the boxes move 1 step per 2 pixels. Right and up raise the value. Each axis is
    // divided on its own, truncating toward zero: for a knob with max 127, 10 pixels right and 4
    // down give 6 steps.
    const int d = controlType != StsContType::knob ? 2 : (maxValue < 15 ? 15 : 1);
    return dragX / d - dragY / d;
}

void StsCont::proposeDragValue (int value, int reason)
{
    // Compared with the last proposal: the owner may not have applied it yet.
    if (value != proposedValue)
        propose (value, reason);
}

void StsCont::mouseDrag (const juce::MouseEvent& e)
{
    if (! dragging)
        return;
    const auto press = getLocalPoint (nullptr, pressOnScreen);   // in the pixels of the layout now
    dragX = e.x - press.x;
    dragY = e.y - press.y;
    // The upper bound jmax (min, max) keeps the range valid for jlimit when max is below min.
    proposeDragValue (juce::jlimit (minValue, juce::jmax (minValue, maxValue), dragStartValue + dragSteps()),
                      StsReason::valueDragged);
}

void StsCont::mouseUp (const juce::MouseEvent& e)
{
    // A release ends what its press began, whatever key or button is down by then.
    if (popupPress)
        return;
    const bool box = controlType == StsContType::valueBox || controlType == StsContType::valueBox2;
    // valueMenu needs both the press and the release in the top strip, with no popup modifier; a
    // press that slid off the box sends nothing.
    if (box && clickArmed && ! isPopupClick (e) && (float) e.y < 18.0f * scale)
        send (StsReason::valueMenu);
    dragging = false;
    clickArmed = false;
    // Every type except valueBox, switches included, ends with gestureEnd after gestureEndDelayMs.
    if (controlType != StsContType::valueBox)
        startTimer (gestureEndDelayMs);
}

void StsCont::timerCallback()
{
    stopTimer();
    send (StsReason::gestureEnd);
}

void StsCont::mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails& wheel)
{
    const int direction = wheel.deltaY > 0.0f ? 1 : (wheel.deltaY < 0.0f ? -1 : 0);
    if (direction == 0)
        return;
    if (dragging)
        return wheelDuringDrag (direction);

    // From the last proposal: a step still waiting for its delivery counts.
    int v;
    // For example, a proposal of 126 with max 127 gives 127. At 127 it stays 127, and
    // proposeDragValue then sends nothing.
    if (direction > 0)
        v = juce::jmax (proposedValue < maxValue ? proposedValue + 1 : maxValue, minValue);
    else
        v = juce::jmax (juce::jmin (proposedValue - 1, maxValue), minValue);
    proposeDragValue (v, StsReason::wheelStep);
}

// The held drag takes the step and goes on from the stepped value, inside its own gesture.
void StsCont::wheelDuringDrag (int direction)
{
    const int v = juce::jlimit (minValue, juce::jmax (minValue, maxValue), proposedValue + direction);
    // Rebasing the start on the pointer's current steps makes the next drag event at the same
    // pointer position give v again, so further motion continues from the stepped value.
    dragStartValue = v - dragSteps();
    proposeDragValue (v, StsReason::wheelStep);
}

juce::Rectangle<float> StsCont::scaledRect (float x, float y, float w, float h) const
{
    return { (float) scaled (x), (float) scaled (y), (float) scaled (w), (float) scaled (h) };
}

void StsCont::drawRegion (juce::Graphics& g, const juce::Image& image, int sx, int sw, int sh,
                          float x, float y, float w, float h) const
{
    if (image.isNull())
        return;
    // The source region starts at column sx in the top row of the picture, which is how one frame
    // is taken from a strip.
    g.drawImage (image, scaled (x), scaled (y), scaled (w), scaled (h), sx, 0, sw, sh);
}

void StsCont::drawText (juce::Graphics& g, const juce::String& text, float height, juce::Colour colour,
                        juce::Rectangle<float> r, juce::Justification j) const
{
    g.setColour (colour);
    g.setFont (ArialFont::get (height * scale));
    // A text wider than the part of its box inside the control is narrowed to fit, not cut short.
    const auto box = scaledRect (r.getX(), r.getY(), r.getWidth(), r.getHeight()).toNearestInt();
    const auto visible = box.withLeft (juce::jmax (box.getX(), 0)).withRight (juce::jmin (box.getRight(), getWidth()));
    g.drawFittedText (text, visible, j, 1, minimumTextScale);
}

void StsCont::paint (juce::Graphics& g)
{
    // The stored copy is stretched from its full size to the layout size times scale.
    if (hasBackground)
        g.drawImage (backgroundImage, 0, 0, scaled (layoutBounds.getWidth()), scaled (layoutBounds.getHeight()),
                     0, 0, backgroundImage.getWidth(), backgroundImage.getHeight());
    if (fillBackground)
        g.fillAll (fillColour);

    const auto W = (float) baseWidth, H = (float) baseHeight, B = (float) boxWidth;
    const juce::Colour caption (0xffdadada);
    const juce::Colour amberText (0xffe1ab5a);
    constexpr float arrowRoom = 11.0f;   // the value is centred left of the box's end arrow
    g.setColour (juce::Colours::black);

    switch (controlType)
    {
        case StsContType::valueBox:
        case StsContType::valueBox2:
        {
            // valueBox spans the whole width and valueBox2 spans boxWidth. In both, the end
            // picture covers the last 14 units.
            const float bw = controlType == StsContType::valueBox ? W : B;
            drawRegion (g, boxImage, 0, (int) bw - 1, 18, 0, 0, bw, 16);
            drawRegion (g, boxEndImage, 0, 14, 18, bw - 14, 0, 14, 16);
            drawRegion (g, boxOverlayImage, 0, 100, 17, 0, 0, bw, 16);
            drawText (g, valueText, 12, juce::Colour (0xffb6fffd), { 0, 0, bw - arrowRoom, 16 }, juce::Justification::centred);
            if (controlType == StsContType::valueBox)
                drawText (g, name, 12, caption, { 0, 8, W, H }, juce::Justification::centred);
            else
                drawText (g, name, 12, caption, { B + 5, -1, W, H }, juce::Justification::topLeft);
            break;
        }
        case StsContType::switchLeft:
        case StsContType::switchCentred:
        {
            const bool left = controlType == StsContType::switchLeft;
            const float c = left ? 0.0f : (float) ((baseWidth - 37) / 2);
            // Only values 0 and 1 have a picture: 1 takes the part of the strip from x 36 and 0
            // the part from x 0. Any other value draws only the caption.
            if (currentValue == 0 || currentValue == 1)
                drawRegion (g, switchImage, currentValue == 1 ? 36 : 0, 37, 20, c, 0, 37, 20);
            if (currentValue == 1)
            {
                g.setColour (juce::Colour (0x33814141));
                g.fillEllipse (c * scale, 0.0f, (left ? 37.0f : 36.0f) * scale, 20.0f * scale);
            }
            if (left)
                drawText (g, name, 12, caption, { 36, 0, W, H }, juce::Justification::topLeft);
            else
                drawText (g, name, 12, caption, { 0, 10, W, H }, juce::Justification::centred);
            break;
        }
        case StsContType::knob:
            // Frames sit 58 pixels apart in the strip and are 56 pixels wide. The chosen frame is
            // drawn at 50 × 50 units from baseWidth / 2 − 15.
            drawRegion (g, knobImage, 58 * knobFrame, 56, 56, (float) (baseWidth / 2 - 15), 0, 50, 50);
            drawText (g, valueText, 11, juce::Colour (0xffeeeeee), { 0, 8, W, 66 }, juce::Justification::centred);
            // A box 62 high centres the caption so that its descenders stay inside the control.
            drawText (g, name, 12, caption, { 0, 20, W, 62 }, juce::Justification::centred);
            break;
        case StsContType::faceBox:
            drawRegion (g, boxImage, 0, baseWidth - 1, 18, 0, 0, W, 16);
            drawRegion (g, boxEndImage, 0, 14, 18, W - 14, 0, 14, 16);
            drawRegion (g, waveBoxOverlayImage, 0, 62, 26, 0, 0, W, 16);
            drawText (g, valueText, 12, amberText, { 0, 0, 62 - arrowRoom, 16 }, juce::Justification::centred);
            if (waveBank != nullptr)
            {
                // The thumbnail is built again on each paint from the bank's bytes at
                // currentValue.
                const auto thumb = makeWaveThumbnail (waveBank->data, waveBank->image, currentValue);
                g.setColour (juce::Colours::black);
                g.drawImage (thumb, 0, scaled (24), scaled (62), scaled (26), 0, 0, 62, 26);
            }
            break;
        case StsContType::faceBoxSmall:
            drawRegion (g, boxImage, 0, 200, 18, 0, 0, B, 16);
            drawRegion (g, boxEndImage, 0, 14, 18, B - 14, 0, 14, 16);
            drawText (g, valueText, 12, amberText, { 0, 0, B - arrowRoom, 16 }, juce::Justification::centred);
            drawText (g, name, 12, caption, { 0, 8, B, H }, juce::Justification::centred);
            break;
        default:
            break;
    }
}

juce::Image StsCont::makeWaveThumbnail (const juce::Array<juce::uint8>& waveData, const juce::Image& backdrop, int value)
{
    juce::Image thumb (juce::Image::ARGB, 62, 26, true);
    juce::Graphics g (thumb);
    g.fillAll (juce::Colours::black);
    if (backdrop.isValid())
        g.drawImageAt (backdrop, 0, 0);

    auto sample = [&] (int i)
    {
        // Each waveshape takes 256 bytes, holding 128 little-endian 16-bit samples. XOR with
        // 0x8000 flips the sign bit, turning the signed sample into offset binary from 0 to 65535.
        const int at = 256 * value + 2 * i;
        const int word = waveData[at] | (waveData[at + 1] << 8);   // out-of-range reads give 0
        return (double) (word ^ 0x8000);
    };

    g.setColour (juce::Colour (0xffd5b639));
    // 127 segments join the 128 samples from x 5 to 56.4. For y, (65536 − s) × 0.000275 + 4 takes
    // s 65535 to about 4.0 and s 0 to about 22.0, so higher samples are drawn higher.
    for (int i = 0; i < 127; ++i)
        g.drawLine ((float) i / 2.5f + 5.0f, (float) ((65536.0 - sample (i)) * 0.000275 + 4.0),
                    (float) i / 2.5f + 6.0f, (float) ((65536.0 - sample (i + 1)) * 0.000275 + 4.0));
    return thumb;
}
