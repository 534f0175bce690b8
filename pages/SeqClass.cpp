/*
 * Shows and edits one track of step values as a bar per column. Presses, drags, wheel moves and
 * thumbnail clicks become queued events that a listener takes after each change message. Four
 * per-step arrays work together. shownValues is what gets painted and arrives through setStep,
 * setSteps and setShownValue; editValues holds the value last sent; dragValues is the latest value
 * that drags and the wheel compare against; savedValues remembers a value while its step shows a
 * code. Host gestures open per step on a press and close after a release delay, or sooner if
 * another press comes first.
 */
#include "pages/SeqClass.h"

#include "widgets/ArialFont.h"
#include "widgets/StsCont.h"

#include <VorlanBinaryData.h>

#include <cmath>

namespace
{
// Events carry 128 plus the step as their index, which numbers the steps after the parameter ids 0
// to 127 used by the panel tables.
constexpr int firstStepIndex = 128;
constexpr float topStripHeight = 15.0f;
// hScale and vScale measure the component against this layout size, so the drawing constants below
// are in these units.
constexpr float unitWidth = 522.0f, unitHeight = 155.0f;

// A dark one-pixel outline, an inner one in its own colour, and shade lines along the bottom row
// shadeY and the second column from the right.
void drawBevel (juce::Graphics& g, int w, int h, juce::Colour inner, juce::Colour shade, int shadeY)
{
    g.setColour (juce::Colour (0xff0d0d0d));
    g.drawRect (0, 0, w, h, 1);

    // An outline 2 pixels or less across gets only the dark frame.
    if (w <= 2 || h <= 2)
        return;

    g.setColour (inner);
    g.drawRect (1, 1, w - 2, h - 2, 1);
    g.setColour (shade);
    g.fillRect (2, shadeY, w - 3, 1);
    g.fillRect (w - 2, 2, 1, h - 3);
}
} // namespace

// Track 0 is clamped at stepOff and the other tracks at stepReset; toggleCode likewise offers OFF
// on track 0 only.
SeqClass::SeqClass (int trackNumber)
    : track (trackNumber), stepMaximum (trackNumber == 0 ? stepOff : stepReset)
{
    background = juce::ImageCache::getFromMemory (VorlanBinaryData::seq_track_png,
                                                  VorlanBinaryData::seq_track_pngSize);
    setOpaque (true);
    setMouseCursor (juce::MouseCursor::CrosshairCursor);
}

SeqClass::~SeqClass()
{
    stopTimer();
}

//==================================================================================================
void SeqClass::setStep (int step, int value)
{
    // An out-of-range step is ignored, and the value is clamped but not quantized. An unchanged
    // value skips the repaint.
    if (! juce::isPositiveAndBelow (step, numSteps))
        return;

    value = juce::jlimit (0, stepMaximum, value);
    if (value == shownValues[(size_t) step])
        return;

    shownValues[(size_t) step] = value;
    followShownValue (step);
    repaintColumn (step);
}

void SeqClass::setSteps (const juce::Array<juce::uint8>& bytes)
{
    for (int i = 0; i < numSteps; ++i)
    {
        // Steps beyond the bytes given read as 0. dragValues follow along, so the next drag
        // compares against the new values.
        const auto value = juce::jlimit (0, stepMaximum, i < bytes.size() ? (int) bytes[i] : 0);
        shownValues[(size_t) i] = value;
        dragValues[(size_t) i] = value;
    }

    repaint();
}

void SeqClass::queueTrackClick()
{
    queueEvent (trackClicked, 0, 0);
}

juce::Array<SeqTrackEvent> SeqClass::takeEvents()
{
    // Several events can pile up before a listener runs, because change messages are delivered
    // later and coalesced. The exchange hands over all of them and leaves the queue empty.
    return std::exchange (events, {});
}

void SeqClass::applyScale (float newScale)
{
    scale = newScale;
    scaledBounds = baseBounds.toFloat() * scale;
    // The column width is a sixteenth of the width, truncated: a 522-wide track gives columns of
    // 32.
    columnWidth = (int) (scaledBounds.getWidth() * 0.0625f);
    hScale = scaledBounds.getWidth() / unitWidth;
    vScale = scaledBounds.getHeight() / unitHeight;
    setBounds ((int) scaledBounds.getX(), (int) scaledBounds.getY(),
               (int) scaledBounds.getWidth(), (int) scaledBounds.getHeight());
}

int SeqClass::columnAt (int x) const
{
    // Both bounds are strict, so an x exactly on a column edge, such as 32 with columns of 32,
    // belongs to no step and gives -1. Any x past the last column also gives -1.
    for (int k = 0; k < numSteps; ++k)
        if (k * columnWidth < x && x < (k + 1) * columnWidth)
            return k;

    return -1;
}

int SeqClass::valueAt (int y) const
{
    if (vScale <= 0.0f)
        return 0;

    // Maps layout y from 23 down to 148 onto values 100 down to 0, at 1.25 units per step. At
    // vScale 1, y 98 gives (98 - 23) / -1.25 + 100 = 40; results outside 0 to 100 are clamped.
    const auto v = (int) ((((float) y / vScale) - 23.0f) / -1.25f + 100.0f);
    return juce::jlimit (0, 100, v);
}

juce::String SeqClass::noteName (int value)
{
    static const char* const names[] { "C", "C+", "C#", "C#+", "D", "D+", "D#", "D#+", "E", "E+",
                                       "F", "F+", "F#", "F#+", "G", "G+", "G#", "G#+", "A", "A+",
                                       "A#", "A#+", "B", "B+" };
    value = juce::jmax (0, value);
    // There are 24 names per group, so 25 gives names[1] in group 1, "C+1". Negative values show
    // as "C0".
    return juce::String (names[value % 24]) + juce::String (value / 24);
}

//==================================================================================================
bool SeqClass::setValueIn (Steps& values, int step, int value)
{
    const auto c = fitted (value);
    if (c == values[(size_t) step])
        return false;

    values[(size_t) step] = c;
    return true;
}

int SeqClass::fitted (int value) const
{
    auto c = juce::jlimit (0, stepMaximum, value);
    // With quantize on, odd results drop to the even value below, so 37 becomes 36.
    if (quantize)
    {
        if (value <= 0)
            c = 0;
        c -= c % 2;
    }
    return c;
}

void SeqClass::setEditValue (int step, int value)
{
    setValueIn (editValues, step, value);
}

void SeqClass::setShownValue (int step, int value)
{
    if (setValueIn (shownValues, step, value))
    {
        followShownValue (step);
        repaintColumn (step);
    }
}

void SeqClass::followShownValue (int step)
{
    // Whatever changed the step, the next drag compares with what it shows, so no height is dead.
    dragValues[(size_t) step] = shownValues[(size_t) step];
}

// The top strip's button: track 0 cycles value → RST → OFF → value, the others value → RST → value.
// It goes on from the latest value of the step: a click before may not be shown yet.
void SeqClass::toggleCode (int step)
{
    const auto shown = dragValues[(size_t) step];
    auto& saved = savedValues[(size_t) step];

    // On track 0, a step at 40 saves 40 and goes to RST, the next click goes to OFF, and the third
    // brings back 40. Other tracks switch between the value and RST.
    if (track == 0 && shown == stepOff)
        setEditValue (step, saved);
    else if (track == 0 && shown == stepReset)
        setEditValue (step, stepOff);
    else if (track != 0 && shown == stepReset)
        setEditValue (step, saved);
    else
    {
        saved = shown;
        setEditValue (step, stepReset);
    }
    // Updating dragValues right away lets a second click, arriving before the new value is shown,
    // carry on the cycle rather than repeat the first move.
    dragValues[(size_t) step] = editValues[(size_t) step];
}

void SeqClass::repaintColumn (int step)
{
    const auto left = juce::jmax (0, step * columnWidth);
    const auto right = juce::jmin (getWidth(), (step + 1) * columnWidth);

    if (right > left && getHeight() > 0)
        repaint (left, 0, right - left, getHeight());
}

//==================================================================================================
void SeqClass::queueEvent (int code, int step, int value)
{
    events.add ({ code, firstStepIndex + step, value });
    sendChangeMessage();
}

void SeqClass::beginGesture (int step)
{
    // A step is begun at most once until it ends, so pen mode and the wheel can call this without
    // duplicating begins.
    if (gestureOpen[(size_t) step])
        return;

    gestureOpen[(size_t) step] = true;
    queueEvent (StsReason::gestureBegin, step, 0);
}

void SeqClass::endGesture()
{
    stopTimer();

    for (int step = 0; step < numSteps; ++step)
        endGesture (step);
}

void SeqClass::endGesture (int step)
{
    if (! gestureOpen[(size_t) step])
        return;

    gestureOpen[(size_t) step] = false;
    queueEvent (StsReason::gestureEnd, step, 0);
}

void SeqClass::mouseDown (const juce::MouseEvent& e)
{
    // A new press closes what the last one left open before its timer ran.
    if (isTimerRunning())
        endGesture();

    dragging = false;

    // In thumbnail view a press only queues a track click and opens no gesture.
    if (viewMode == SeqViewMode::thumbnail)
        return queueTrackClick();

    currentStep = columnAt (e.x);
    if (currentStep < 0)
        return;

    beginGesture (currentStep);

    // A press in the top strip toggles the step's code and sends it at once, with no drag
    // following. Its gesture stays open until the release timer ends it.
    if ((float) e.y < topStripHeight * vScale)
    {
        toggleCode (currentStep);
        queueEvent (stepValue, currentStep, editValues[(size_t) currentStep]);
        return;
    }

    // Pen drags can move into any column, so every step's gesture is opened now, before the first
    // value is sent.
    if (drawMode == SeqDrawMode::pen)
        for (int step = 0; step < numSteps; ++step)
            beginGesture (step);

    dragging = true;
    // The screen position and screen bounds recorded here let dragValue notice if the track moves
    // under a held press.
    dragPoint = e.getScreenPosition();
    heldPlace = getScreenBounds();
    heldValue = dragValues[(size_t) currentStep];
    byWay = false;
}

void SeqClass::mouseDrag (const juce::MouseEvent& e)
{
    // The framework follows a wheel step with a drag that has not moved: the step stands.
    if (! dragging || e.getScreenPosition() == dragPoint)
        return;

    const auto v = dragValue (e);
    dragPoint = e.getScreenPosition();
    heldValue = v;

    // Pen mode follows the column under the pointer; otherwise the pressed column keeps taking
    // values wherever the pointer goes.
    if (drawMode == SeqDrawMode::pen)
        currentStep = columnAt (e.x);

    const auto step = currentStep;
    // A step of -1 means the pointer is over no column, so the move is dropped. A dragValues entry
    // already equal to v means there is nothing new to send.
    if (step < 0 || dragValues[(size_t) step] == v)
        return;

    dragValues[(size_t) step] = v;
    setEditValue (step, v);
    queueEvent (stepValue, step, editValues[(size_t) step]);
}

// Compared as the step would take it, so the shown value coming back sends nothing again.
int SeqClass::dragValue (const juce::MouseEvent& e)
{
    // If the track's screen bounds changed during the hold, the drag switches to relative mode for
    // the rest of it, since absolute y no longer matches the values.
    if (getScreenBounds() != heldPlace)
    {
        heldPlace = getScreenBounds();
        byWay = true;
        // The step's latest value counts, a wheel step during the hold included.
        wayStartValue = currentStep >= 0 ? dragValues[(size_t) currentStep] : heldValue;
        wayStartY = dragPoint.y;
    }
    if (! byWay || vScale <= 0.0f)
        return fitted (valueAt (e.y));
    const auto from = getLocalPoint (nullptr, juce::Point<int> (0, wayStartY)).y;   // in the pixels of the layout now
    // Relative mode counts 1.25 layout units per step from where the pointer was when the track
    // moved. At vScale 1, moving 5 pixels up from there adds 4 to wayStartValue.
    const auto steps = (int) std::lround ((float) (from - e.y) / (1.25f * vScale));
    return fitted (juce::jlimit (0, 100, wayStartValue + steps));
}

void SeqClass::mouseUp (const juce::MouseEvent&)
{
    // Gestures stay open for releaseDelayMs after the release; then timerCallback ends them all.
    startTimer (releaseDelayMs);
}

void SeqClass::timerCallback()
{
    endGesture();
}

void SeqClass::mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel)
{
    // With quantize on, the wheel moves by 2 so it stays on even values.
    const auto stepSize = quantize ? 2 : 1;

    // currentStep stays the step a press in progress drags.
    const auto step = columnAt (e.x);
    if (step < 0)
        return;

    // A gesture a press holds open stays open; the wheel ends only the one it began.
    const auto ownGesture = ! gestureOpen[(size_t) step];
    beginGesture (step);

    // From the latest value of the step: a drag's value may not be shown yet when the wheel comes.
    const auto direction = wheel.deltaY > 0.0f ? 1 : (wheel.deltaY < 0.0f ? -1 : 0);
    const auto v = dragValues[(size_t) step] + direction * stepSize;

    // A result outside 0 to stepMaximum is dropped, so the wheel neither wraps nor clamps: turning
    // down a step at 0 sends nothing.
    if (direction != 0 && v >= 0 && v <= stepMaximum)
    {
        // setShownValue repaints the column at once and moves dragValues with it.
        setShownValue (step, v);
        queueEvent (stepValue, step, shownValues[(size_t) step]);
    }

    if (ownGesture)
        endGesture (step);
}

//==================================================================================================
void SeqClass::paint (juce::Graphics& g)
{
    const auto w = (int) scaledBounds.getWidth(), h = (int) scaledBounds.getHeight();
    if (w <= 0 || h <= 0)
        return;

    // The track image is stretched over the whole scaled size.
    g.drawImage (background, 0, 0, w, h, 0, 0, background.getWidth(), background.getHeight());
    paintGrid (g);

    for (int step = 0; step < numSteps; ++step)
        paintStep (g, step);
}

void SeqClass::paintGrid (juce::Graphics& g) const
{
    const auto hs = hScale, vs = vScale;
    const auto W = scaledBounds.getWidth(), H = scaledBounds.getHeight();
    const auto left = 3.0f * hs, right = W - 6.0f * hs;

    g.setColour (juce::Colour (0xff404040));

    if (left >= right)
        return;

    if (viewMode == SeqViewMode::editSingle)
    {
        // In edit view, lines run every 3 layout units from 12 to 177, 56 in all. A line also runs
        // down the middle of each column, starting 30 * hScale from the top.
        for (int k = 12; k <= 177; k += 3)
            g.drawHorizontalLine ((int) (4.0f * vs + (float) k * vs), left, right);

        const auto top = 30.0f * hs;
        if (top < H)
            for (int i = 0; i < numSteps; ++i)
                g.drawVerticalLine ((int) ((float) (i * columnWidth + columnWidth / 2) + 2.0f * hs), top, H);

        return;
    }

    for (int k = 1; k <= 6; ++k)
        g.drawHorizontalLine ((int) (4.0f * vs + 24.0f * (float) k * vs), left, right);
}

void SeqClass::paintStep (juce::Graphics& g, int step) const
{
    const auto hs = hScale, vs = vScale;
    const auto H = scaledBounds.getHeight();
    const auto v = shownValues[(size_t) step];
    const auto barWidth = (int) (scaledBounds.getWidth() * 0.0625f - 2.0f * hs);
    const auto labelHeight = (int) (13.0f * vs);

    paintStepButton (g, step, barWidth, labelHeight);

    // Values above 100 are codes: only the button shows them, with no bar or value label.
    if (v > 100)
        return;

    // At vScale 1 and height 155, value 50 puts the label top at 17 + 62 = 79 and the bar from 92
    // to 150, 58 high. Value 0 puts the top at 142, where the bar would be -5 high, so only the
    // label is drawn.
    const auto top = (int) (17.0f * vs + (float) (int) ((float) (100 - v) * (H - 30.0f * vs) / 100.0f));
    const auto x = (int) ((float) (step * columnWidth) + hs);
    const auto barBottom = (int) (H - (float) (int) (5.0f * vs));
    const auto barHeight = barBottom - (top + labelHeight);

    // Low values leave no room under their label: no bar at all rather than one of negative height.
    if (barWidth > 0 && barHeight > 0)
    {
        const juce::Rectangle<int> bar (x, top + labelHeight, barWidth, barHeight);
        g.setColour (juce::Colour (0x252287a0));
        g.fillRect (bar);
        g.setColour (juce::Colours::black);
        g.drawRect (bar, 1);
    }

    if (barWidth > 0 && labelHeight > 0)
        paintValueLabel (g, { x, top, barWidth, labelHeight }, v);
}

void SeqClass::paintStepButton (juce::Graphics& g, int step, int barWidth, int labelHeight) const
{
    // The button is 30 units wide but clipped to the bar's width. Its text is bright when the step
    // holds a code and dim when it holds a value, and it reads OFF only for stepOff.
    const auto w = (int) (30.0f * hScale), h = labelHeight;
    if (w <= 0 || h <= 0 || barWidth <= 0)
        return;

    const auto v = shownValues[(size_t) step];
    const juce::Graphics::ScopedSaveState state (g);
    g.reduceClipRegion (step * columnWidth + 1, (int) (2.0f * vScale), barWidth, h);
    g.setOrigin (step * columnWidth + 1, (int) (2.0f * vScale));

    drawBevel (g, w, h, juce::Colour (0xff565656), juce::Colour (0xff4e4e4e), h - 1);

    g.setColour (v <= 100 ? juce::Colour (0xff007777) : juce::Colour (0xff00ffff));
    g.setFont (ArialFont::get (11.0f * hScale));
    g.drawText (v == stepOff ? "OFF" : "RST", 0, 0, w, h, juce::Justification::centred, false);
}

void SeqClass::paintValueLabel (juce::Graphics& g, juce::Rectangle<int> area, int value) const
{
    // Below a horizontal scale of 0.2 the label is a plain filled box with no text.
    if (hScale < 0.2f)
    {
        g.setColour (juce::Colour (0xff4797ee));
        g.fillRect (area);
        return;
    }

    const juce::Graphics::ScopedSaveState state (g);
    g.reduceClipRegion (area);
    g.setOrigin (area.getPosition());
    const auto w = area.getWidth(), h = area.getHeight();

    drawBevel (g, w, h, juce::Colour (0xff4797ee), juce::Colour (0xff0000ff), h - 2);
    if (w > 4 && h > 4)
    {
        g.setColour (juce::Colour (0xff133254));
        g.fillRect (2, 2, w - 4, h - 4);
    }

    g.setColour (juce::Colours::white);
    g.setFont (ArialFont::get (11.0f * hScale));
    // noteDisplay chooses between the plain number and its noteName.
    g.drawText (noteDisplay ? noteName (value) : juce::String (value), 0, 0, w, h,
                juce::Justification::centred, false);
}
