/*
 * Draws the five brand pictures and registers each through the caller's AddPicture callback as a
 * file name, a size, an alpha flag and a drawing function. waveMark builds a wave path inside a
 * rectangle, and lettering, aboutBox and aboutLogo stroke it; emblem draws circles and wordmark
 * draws bars. Nothing is drawn here: the callback's owner later calls each drawing function with a
 * Graphics and the picture's width and height.
 */
#include "BrandPictures.h"

#include <cmath>

namespace
{
using juce::Colour;
using juce::Graphics;

const Colour deepBlue { 0xff0b2a6b };
const Colour midBlue { 0xff1f5fc4 };
const Colour lightBlue { 0xff6fb4ff };

// One period of the mark's wave across the rectangle: a sine with some of its second harmonic.
juce::Path waveMark (juce::Rectangle<float> r, float lean)
{
    juce::Path p;
    constexpr int steps = 96;
    for (int i = 0; i <= steps; ++i)
    {
        const float t = (float) i / (float) steps;
        const float x = juce::MathConstants<float>::twoPi * t;
        // lean 0 gives a plain sine and lean 1 only the second harmonic, and the divisor enlarges
        // the mixed waves. With lean 0.45 at t = 0.25, y = 0.55 / 0.865 ≈ 0.64. Because y is
        // subtracted, positive values rise above the centre line, and y = 1 would touch the top
        // edge.
        const float y = ((1.0f - lean) * std::sin (x) + lean * std::sin (2.0f * x)) / (1.0f - 0.3f * lean);
        const juce::Point<float> pt (r.getX() + t * r.getWidth(), r.getCentreY() - 0.5f * y * r.getHeight());
        if (i == 0)
            p.startNewSubPath (pt);
        else
            p.lineTo (pt);
    }
    return p;
}

void emblem (Graphics& g, int w, int h)
{
    // A 12-pixel margin on every side; r is half the shorter side, 311 for the 787 × 646 emblem.
    const auto area = juce::Rectangle<float> (0.0f, 0.0f, (float) w, (float) h).reduced (12.0f);
    const auto c = area.getCentre();
    const float r = juce::jmin (area.getWidth(), area.getHeight()) * 0.5f;

    g.setGradientFill (juce::ColourGradient (midBlue.withAlpha (0.9f), c.x, c.y - r, deepBlue.withAlpha (0.75f), c.x, c.y + r, false));
    g.fillEllipse (juce::Rectangle<float> (2.0f * r, 2.0f * r).withCentre (c));
    // Four ring outlines, each inset a further 0.09 r and 0.1 fainter, from alpha 0.5 down to 0.2.
    for (int ring = 0; ring < 4; ++ring)
    {
        g.setColour (lightBlue.withAlpha (0.5f - 0.1f * (float) ring));
        g.drawEllipse (juce::Rectangle<float> (2.0f * r, 2.0f * r).reduced ((float) ring * 0.09f * r).withCentre (c), 9.0f);
    }
    g.setColour (Colour (0x30000000));
    g.fillEllipse (juce::Rectangle<float> (1.3f * r, 1.3f * r).withCentre (c));
}

void lettering (Graphics& g, int w, int h)
{
    g.setColour (juce::Colours::white);
    // The wave keeps a 6-pixel margin and leaves the bottom free for the 2-pixel bar at h - 6; for
    // 179 × 52 the wave ends at y 40 and the bar spans 46 to 48.
    g.strokePath (waveMark ({ 6.0f, 6.0f, (float) w - 12.0f, (float) h - 18.0f }, 0.45f),
                  juce::PathStrokeType (4.0f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
    g.fillRoundedRectangle (6.0f, (float) h - 6.0f, (float) w - 12.0f, 2.0f, 1.0f);
}

void wordmark (Graphics& g, int w, int h)
{
    // Seven bars rising like a filter opening, under a thin line.
    constexpr int bars = 7;
    const float gap = 6.0f, barWidth = ((float) w - 12.0f - gap * (bars - 1)) / bars;
    for (int i = 0; i < bars; ++i)
    {
        // Heights follow a sine of the bar's index over h - 16: for h 70, bar 0 is about 24
        // pixels, bar 3 about 54 and bar 6 about 25.
        const float height = (float) (h - 16) * (0.3f + 0.7f * std::sin (0.2f + 0.45f * (float) i));
        g.setGradientFill (juce::ColourGradient (juce::Colours::white, 0.0f, (float) h - 10.0f - height,
                                                 lightBlue, 0.0f, (float) h - 10.0f, false));
        g.fillRoundedRectangle (6.0f + (float) i * (barWidth + gap), (float) h - 10.0f - height, barWidth, height, 2.0f);
    }
    g.setColour (lightBlue);
    g.fillRect (6.0f, (float) h - 6.0f, (float) w - 12.0f, 2.0f);
}

void aboutBox (Graphics& g, int w, int h)
{
    const juce::Rectangle<float> r (1.0f, 1.0f, (float) w - 2.0f, (float) h - 2.0f);
    g.setGradientFill (juce::ColourGradient (Colour (0xff10192b), 0.0f, 0.0f, Colour (0xff03060c), 0.0f, (float) h, false));
    g.fillRoundedRectangle (r, 12.0f);
    g.setColour (Colour (0xff2d4d80));
    g.drawRoundedRectangle (r, 12.0f, 2.0f);

    // The wave across the top; the band below it (y 110 to 160) stays plain for the version text.
    g.setColour (midBlue.withAlpha (0.35f));
    // A wide faint stroke under a thin bright one of the same wave gives it a glow.
    g.strokePath (waveMark ({ 30.0f, 24.0f, (float) w - 60.0f, 70.0f }, 0.2f), juce::PathStrokeType (10.0f));
    g.setColour (lightBlue);
    g.strokePath (waveMark ({ 30.0f, 24.0f, (float) w - 60.0f, 70.0f }, 0.2f), juce::PathStrokeType (2.5f));
    g.setColour (Colour (0xff1c2a44));
    g.fillRect (36.0f, 165.0f, (float) w - 72.0f, 1.0f);
    // 24 faint bars 16 pixels apart from x 36; heights are 40 - (7 i mod 30), for example 40 at i
    // = 0 and 12 at i = 4, and alpha cycles every five bars.
    for (int i = 0; i < 24; ++i)
    {
        g.setColour (lightBlue.withAlpha (0.08f + 0.02f * (float) (i % 5)));
        g.fillRect (36.0f + (float) i * 16.0f, 190.0f, 10.0f, 40.0f - (float) ((i * 7) % 30));
    }
}

void aboutLogo (Graphics& g, int w, int h)
{
    const float d = (float) h - 20.0f;
    const juce::Rectangle<float> ring (10.0f, 10.0f, d, d);
    g.setGradientFill (juce::ColourGradient (lightBlue, ring.getX(), ring.getY(), deepBlue, ring.getRight(), ring.getBottom(), false));
    g.fillEllipse (ring);
    g.setColour (juce::Colours::white);
    g.strokePath (waveMark (ring.reduced (d * 0.2f), 0.45f), juce::PathStrokeType (5.0f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
    g.setColour (lightBlue.withAlpha (0.8f));
    // The second wave fills the space right of the disc, from 14 pixels past it to 10 short of the
    // right edge: x 152 to 346 for the 356-pixel logo.
    g.strokePath (waveMark ({ ring.getRight() + 14.0f, 30.0f, (float) w - ring.getRight() - 24.0f, d - 40.0f }, 0.7f),
                  juce::PathStrokeType (3.0f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
}
} // namespace

void addBrandPictures (const AddPicture& add)
{
    add ("bank_emblem.png", 787, 646, true, emblem);
    add ("bank_lettering.png", 179, 52, true, lettering);
    add ("bank_wordmark.png", 179, 70, true, wordmark);
    add ("about_box.png", 460, 260, true, aboutBox);
    add ("about_logo.png", 356, 148, true, aboutLogo);
}
