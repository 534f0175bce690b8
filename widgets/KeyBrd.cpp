/*
 * Builds a sliding keyboard drawer with a velocity slider, a piano pad, an octave strip and pitch
 * and mod wheels, all sharing one MidiCntrState. setScale lays out each child from fixed base
 * figures times the scale. The drawer is dragged up and down by its handle. On release it snaps to
 * the rest or raised top and broadcasts a change. paint draws the handle, the wheel housings and
 * the state's keyboard header.
 */
#include "widgets/KeyBrd.h"

#include "core/MidiCntrState.h"

#include <VorlanBinaryData.h>

KeyBrd::KeyBrd (MidiCntrState& state) : owner (&state)
{
    setOpaque (true);
    using namespace VorlanBinaryData;
    wheelHousingImage = juce::ImageCache::getFromMemory (kb_wheel_housing_png, kb_wheel_housing_pngSize);
    handleImage = juce::ImageCache::getFromMemory (kb_handle_png, kb_handle_pngSize);

    // setScale dereferences every child made here, so it relies on this constructor having run.
    velocitySlider = std::make_unique<VelIndClass> (state);
    addAndMakeVisible (*velocitySlider);
    keyPad = std::make_unique<PianoPad> (state);
    addAndMakeVisible (*keyPad);
    // The strip runs at 0.7 of the panel's scale, both here and in setScale.
    octaveStrip = std::make_unique<OctaveKeyClass> (state, PianoPad::numKeys);
    octaveStrip->scale = 0.7f;
    addAndMakeVisible (*octaveStrip);
    pitchWheel = std::make_unique<WheelCnt> (state, WheelCnt::pitchRest, true);
    // baseBounds are the wheel's place at scale 1; placeWheel multiplies them.
    pitchWheel->baseBounds = { 100.0f, 46.0f, 31.0f, 112.0f };
    addAndMakeVisible (*pitchWheel);
    modWheel = std::make_unique<WheelCnt> (state, 0, false);
    modWheel->baseBounds = { 160.0f, 46.0f, 31.0f, 112.0f };
    addAndMakeVisible (*modWheel);
}

KeyBrd::~KeyBrd()
{
    // Children go in the reverse of their creation order, before any member destructor runs.
    modWheel.reset();
    pitchWheel.reset();
    octaveStrip.reset();
    keyPad.reset();
    velocitySlider.reset();
}

void KeyBrd::placeWheel (WheelCnt& wheel, float s)
{
    wheel.scale = s;
    const auto& b = wheel.baseBounds;
    // Each figure is truncated: at s = 1.5, 100, 46, 31, 112 become 150, 69, 46, 168.
    wheel.setBounds ((int) (b.getX() * s), (int) (b.getY() * s), (int) (b.getWidth() * s), (int) (b.getHeight() * s));
}

void KeyBrd::setScale (float s)
{
    scale = s;
    // At s = 0.5 the panel is 803 by 86, with its top at restTop.
    setBounds (0, restTop(), (int) (1607.0f * s), (int) (172.0f * s));

    const auto a = (float) (0.7 * (double) s);
    octaveStrip->scale = a;
    octaveStrip->setBounds ((int) (50.0f * a), (int) (40.0f * a), (int) (269.0f * a), (int) (16.0f * a));

    placeWheel (*modWheel, s);
    placeWheel (*pitchWheel, s);
    keyPad->setScale (s);

    velocitySlider->scale = s;
    const auto& v = velocitySlider->baseBounds;
    velocitySlider->setBounds ((int) ((float) v.x * s), (int) ((float) v.y * s), (int) ((float) v.width * s),
                               (int) ((float) v.height * s));

    // Every relayout keeps the drawer above its siblings.
    setAlwaysOnTop (true);
    toFront (false);
}

void KeyBrd::mouseMove (const juce::MouseEvent& e)
{
    setMouseCursor (onHandle (e.y) ? juce::MouseCursor::UpDownResizeCursor : juce::MouseCursor::NormalCursor);
}

void KeyBrd::mouseDown (const juce::MouseEvent& e)
{
    toFront (false);
    dragging = false;
    if (onHandle (e.y))
    {
        dragStartY = e.y;
        dragging = true;
    }
}

void KeyBrd::mouseDrag (const juce::MouseEvent& e)
{
    if (! dragging)
        return;
    // e.y is relative to the moving panel, so e.y minus dragStartY is the pointer's shift since
    // the last move. From a top of 500, a press at 10 and a drag to 30 give 520.
    int top = e.y - dragStartY + getY();
    // At scale 1, a top past 686 sends the drawer back to restTop.
    if ((float) top > 686.0f * scale)
        top = restTop();
    if (top <= topLimit)
        top = topLimit;
    setTopLeftPosition (getX(), top);
}

void KeyBrd::mouseUp (const juce::MouseEvent&)
{
    const int t = getY();
    // Tops within half the drawer's height below restTop snap there, then likewise for raisedTop.
    // Otherwise the drawer stays put. A change is sent after every release.
    const int half = (int) (172.0f * scale * 0.5f);
    if (t > restTop() - half)
        setTopLeftPosition (getX(), restTop());
    else if (t > raisedTop() - half)
        setTopLeftPosition (getX(), raisedTop());
    sendChangeMessage();
}

void KeyBrd::paint (juce::Graphics& g)
{
    const float s = scale;
    auto t = [] (double v) { return (int) v; };

    // The second header piece starts beyond the drawer at most scales.
    g.reduceClipRegion (getLocalBounds());
    g.fillAll (juce::Colour (0xff111214));
    g.setColour (juce::Colours::black);
    if (handleImage.isValid())
        g.drawImage (handleImage, 0, 0, (int) (1607.0f * s), (int) (20.0f * s), 0, 0, 100, 22);

    g.setColour (juce::Colour (0x7b000000));
    if (wheelHousingImage.isValid())
    {
        // The housings are drawn at 0.56 of the scale: at s = 1 they are 94 by 143.
        const int y = (int) (29.0f * s), w = t (168.0 * s * 0.56), h = t (257.0 * s * 0.56);
        g.drawImage (wheelHousingImage, (int) (72.0f * s), y, w, h, 0, 0, wheelHousingImage.getWidth(), wheelHousingImage.getHeight());
        g.drawImage (wheelHousingImage, (int) (132.0f * s), y, w, h, 0, 0, wheelHousingImage.getWidth(), wheelHousingImage.getHeight());
    }

    const auto& header = owner->resources.keyboardHeader;
    if (header.isValid())
    {
        g.setColour (juce::Colour (0xc7000000));
        // Widths above 1440 cap at 1440, and zero or below become 10. Source and destination
        // widths match, so the header is never stretched sideways.
        const auto clampWidth = [] (int w) { return w > 1440 ? 1440 : (w <= 0 ? 10 : w); };
        const int f = clampWidth ((int) (242.0f * s));
        g.drawImage (header, 0, (int) (20.0f * s), f, (int) (40.0f * s), 0, 0, f, 78);
        const int x2 = (int) ((float) (int) (1617.0f * s) * s);
        // At the scale-1 width of 1607 this gives 10.
        const int gw = clampWidth ((int) ((float) (getWidth() - 1617) * s + 20.0f));
        g.drawImage (header, x2, (int) (20.0f * s), gw, (int) (40.0f * s), 0, 0, gw, 78);
    }
}
