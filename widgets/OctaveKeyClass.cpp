/*
 * Draws the octave strip picture with dark veils left of the selected octave and right of its
 * noteSpan notes. It turns clicks and drags into a selected octave start, which it writes straight
 * into the controller state's keyboardOctave.
 */
#include "widgets/OctaveKeyClass.h"

#include "core/MidiCntrState.h"

#include <VorlanBinaryData.h>

OctaveKeyClass::OctaveKeyClass (MidiCntrState& state, int span) : owner (&state), noteSpan (span)
{
    stripImage = juce::ImageCache::getFromMemory (VorlanBinaryData::octave_strip_png, VorlanBinaryData::octave_strip_pngSize);
    setOpaque (true);
    setMouseCursor (juce::MouseCursor::LeftRightResizeCursor);
    selectedNote = 12 * state.keyboardOctave;
}

OctaveKeyClass::~OctaveKeyClass() = default;

int OctaveKeyClass::noteAt (float x) const
{
    if (scale <= 0.0f)
        return 0;
    const float a = scale;
    // At scale 1, x 100 gives p 20.99, o 2, e 6 and add 5, so n is 25 + 10 = 35 and the result
    // rounds down to 24.
    const float p = (x / a - 25.0f * a) / 3.573f;
    const int o = (int) (p / 7.0f);
    const int e = (int) (p - 7.0f * (float) o);
    static constexpr int whiteOffsets[] = { 0, 1, 2, 2, 3, 4, 5 };
    const int add = e >= 0 && e <= 6 ? whiteOffsets[e] : 0;
    const int n = juce::jmax (0, (int) (p + (float) add) + 5 * o);
    return juce::jmin (72, n / 12 * 12);
}

void OctaveKeyClass::choose (int x)
{
    // Points dragged past either end are ignored, so the selection keeps its last octave.
    if (x < 0 || x > getWidth())
        return;
    selectedNote = noteAt ((float) x);
    repaint();
    owner->keyboardOctave = selectedNote / 12;
}

void OctaveKeyClass::mouseDown (const juce::MouseEvent& e)
{
    choose (e.x);
}

void OctaveKeyClass::mouseDrag (const juce::MouseEvent& e)
{
    choose (e.x);
}

int OctaveKeyClass::octavePixel (int note)
{
    static constexpr int pos[] = { 0, 4, 6, 9, 10, 11, 14, 16, 20, 22, 23, 26 };
    // Position within the octave comes from the table, plus 25 per octave: note 118 maps to 23 +
    // 225 = 248 before scaling.
    return pos[note % 12] + 25 * (note / 12);
}

void OctaveKeyClass::paint (juce::Graphics& g)
{
    const float a = scale;
    const int h = (int) (18.0f * a);
    // The right veil runs past the strip's end.
    g.reduceClipRegion (getLocalBounds());
    g.setColour (juce::Colours::black);
    g.drawImage (stripImage, 0, 0, (int) (269.0f * a), h, 0, 0, stripImage.getWidth(), stripImage.getHeight());

    g.setColour (juce::Colour (0x66000000));
    const int xr = juce::jmax (0, (int) ((float) octavePixel (selectedNote + noteSpan) * a));
    g.fillRect (xr, 0, juce::roundToInt (270.0f * a), h);
    const int xl = (int) ((float) octavePixel (selectedNote) * a);
    g.fillRect (0, 0, xl, h);
}
