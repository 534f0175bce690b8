/*
 * Shows and edits the keyboard drawer's note velocity: a vertical bar whose dark part grows from
 * the top as the value falls, a box with the number, and a caption. A drag begun over the bar
 * writes each new value straight into the state's keyboardVelocity and repaints only the bar and
 * box.
 */
#include "widgets/VelIndClass.h"

#include "core/MidiCntrState.h"
#include "widgets/ArialFont.h"

#include <VorlanBinaryData.h>

VelIndClass::VelIndClass (MidiCntrState& state) : owner (&state)
{
    valueBoxImage = juce::ImageCache::getFromMemory (VorlanBinaryData::vel_value_box_png, VorlanBinaryData::vel_value_box_pngSize);
    // Clamped so the bar's dark part stays within the bar.
    value = juce::jlimit (0, 127, state.keyboardVelocity);
}

VelIndClass::~VelIndClass() = default;

void VelIndClass::mouseDown (const juce::MouseEvent& e)
{
    // Only presses in the left 40 scaled pixels arm a drag; a press over the caption leaves
    // dragging false, so the drag does nothing.
    dragging = (float) e.x < 40.0f * scale;
}

void VelIndClass::mouseDrag (const juce::MouseEvent& e)
{
    if (! dragging)
        return;
    // The value follows the pointer's y unscaled: y 0 gives 127, y 27 gives 100, and anything
    // beyond 0..127 is clamped.
    const int v = juce::jlimit (0, 127, 127 - e.y);
    if (v == value)
        return;
    value = v;
    owner->keyboardVelocity = v;
    // The repainted area covers bar and number box, from 16*s down 102*s and up to 60*s wide,
    // trimmed to the component.
    const int top = (int) (16.0f * scale);
    const int right = juce::jmin (getWidth(), (int) (60.0f * scale));
    const int bottom = juce::jmin (getHeight(), top + (int) (102.0f * scale));
    repaint (juce::Rectangle<int>::leftTopRightBottom (0, top, right, bottom));
}

void VelIndClass::paint (juce::Graphics& g)
{
    const float s = scale;
    auto t = [s] (float v) { return (int) (v * s); };
    // The bar's outline straddles the left edge.
    g.reduceClipRegion (getLocalBounds());

    g.setColour (juce::Colours::black);
    g.drawImage (valueBoxImage, t (26), t (16), t (27), t (13), 0, 0, valueBoxImage.getWidth(), valueBoxImage.getHeight());

    const juce::Rectangle<float> bar (0.0f, 16.0f * s, 15.0f * s, 103.0f * s);
    g.setColour (juce::Colour (0x66374c53));
    g.fillRoundedRectangle (bar, 3.0f * s);
    g.setColour (juce::Colour (0xff101010));
    // The dark part is (127 - value)/127 of the bar: value 127 draws none, value 0 fills all
    // 103*s.
    g.fillRoundedRectangle (bar.withHeight ((float) (127 - value) * (103.0f * s / 127.0f)), 3.0f * s);
    g.setColour (juce::Colour (0xff4d5051));
    g.drawRoundedRectangle (bar, 3.0f * s, 1.6f * s);

    g.setColour (juce::Colour (0xff76bdd2));
    g.setFont (ArialFont::get (11.0f * s));
    g.drawText (juce::String (value), t (26), t (16), t (25), t (13), juce::Justification::centred, true);
    g.setColour (juce::Colour (0xffffffff));
    g.setFont (ArialFont::get (10.0f * s));
    g.drawText ("Note Velocity", 0, 0, t (80), t (13), juce::Justification::centredLeft, true);
}
