// Draws every picture of the user interface with juce::Graphics and writes them as PNG files.
//   vorlan_pictures <folder>          writes the pictures into the folder
//   vorlan_pictures --check <folder>  exits with 1 when a picture there differs from what is drawn
#include "../SamePicture.h"
#include "BrandPictures.h"

#include <juce_graphics/juce_graphics.h>

#include <cmath>
#include <functional>
#include <iostream>
#include <string>
#include <vector>

namespace
{
using juce::Colour;
using juce::Graphics;

// One picture to write: its file name, its size in pixels, whether it keeps an alpha channel
// (render then picks ARGB rather than RGB), and the function that paints it once with that width
// and height.
struct Picture
{
    std::string fileName;
    int width, height;
    bool alpha;
    std::function<void (Graphics&, int w, int h)> draw;
};

const Colour panel { 0xff1b1e22 };
const Colour panelLight { 0xff2c3036 };
const Colour accent { 0xff3fc8e0 };
const Colour amber { 0xffd5a030 };
const Colour edge { 0xff0a0b0d };

// Fills r with a top-to-bottom gradient between the two colours; a corner of 0 gives square
// corners, as the full-size plates here use.
void fillVertical (Graphics& g, juce::Rectangle<float> r, Colour top, Colour bottom, float corner)
{
    g.setGradientFill (juce::ColourGradient (top, r.getX(), r.getY(), bottom, r.getX(), r.getBottom(), false));
    g.fillRoundedRectangle (r, corner);
}

// Fine horizontal grain, the same for every run.
void grain (Graphics& g, int w, int h, Colour c, int seed)
{
    // The seed is spread by a multiplication, and then a linear congruential step per row picks
    // bits 24 to 29. Each row's alpha is therefore c's alpha times a value from 0 to 63, over 63.
    // Unsigned overflow wraps by definition, so the same seed always draws the same rows.
    juce::uint32 state = (juce::uint32) seed * 2654435761u + 1u;
    for (int y = 0; y < h; ++y)
    {
        state = state * 1664525u + 1013904223u;
        g.setColour (c.withMultipliedAlpha ((float) ((state >> 24) & 0x3f) / 63.0f));
        g.fillRect (0, y, w, 1);
    }
}

// The control draws a frame at (W / 2 - 15) over 50 pixels of a 51-pixel-wide knob control, so the
// knob sits left of the frame's centre to appear centred in the control, above its value text.
void knobFrame (Graphics& g, int frame)
{
    // Frames sit 58 pixels apart in one strip, so the last of 55 starts at 3132 and its shadow
    // ends near 3166 of 3188 pixels. Angles run clockwise from twelve o'clock over ±2.356 radians:
    // frame 0 points at the start, frame 27 straight up and frame 54 at the end.
    const float x0 = 58.0f * (float) frame, cx = x0 + 17.5f, cy = 24.0f;
    const float start = -2.356f, end = 2.356f;
    const float angle = start + (end - start) * (float) frame / 54.0f;

    g.setColour (juce::Colours::black.withAlpha (0.55f));
    // The shadow is centred one pixel below the knob, so it shows under its lower edge.
    g.fillEllipse (cx - 16.5f, cy - 15.5f, 33.0f, 33.0f);

    juce::Path track;
    track.addCentredArc (cx, cy, 15.0f, 15.0f, 0.0f, start, end, true);
    g.setColour (edge);
    g.strokePath (track, juce::PathStrokeType (2.6f));
    // Frame 0 draws no lit arc, as its arc would run from start to start.
    if (frame > 0)
    {
        juce::Path lit;
        lit.addCentredArc (cx, cy, 15.0f, 15.0f, 0.0f, start, angle, true);
        g.setColour (accent);
        g.strokePath (lit, juce::PathStrokeType (2.6f));
    }

    const juce::Rectangle<float> body (cx - 11.5f, cy - 11.5f, 23.0f, 23.0f);
    g.setGradientFill (juce::ColourGradient (Colour (0xff5a6068), cx, cy - 11.5f, Colour (0xff15181b), cx, cy + 11.5f, false));
    g.fillEllipse (body);
    g.setColour (edge);
    g.drawEllipse (body, 1.0f);
    g.setColour (Colour (0xff2a2e33));
    // A smaller, darker disc inside the gradient body leaves a 3.5-pixel rim.
    g.fillEllipse (body.reduced (3.5f));

    // s and c turn the angle into a direction with 0 pointing up, matching the arcs; the pointer
    // runs from radius 3.5 to 10.
    const float s = std::sin (angle), c = -std::cos (angle);
    g.setColour (Colour (0xffeef6f8));
    g.drawLine (cx + 3.5f * s, cy + 3.5f * c, cx + 10.0f * s, cy + 10.0f * c, 2.2f);
}

void switchFrame (Graphics& g, float x0, bool on)
{
    // The body spans x0 + 1 to x0 + 36, so the off frame at 0 and the on frame at 36 fill the
    // 74-pixel picture side by side.
    const juce::Rectangle<float> body (x0 + 1.0f, 2.0f, 35.0f, 16.0f);
    fillVertical (g, body, Colour (0xff0e1012), Colour (0xff2a2e33), 8.0f);
    g.setColour (edge);
    g.drawRoundedRectangle (body, 8.0f, 1.0f);
    // On moves the knob right and lights the dot on the left; off leaves a dim dot on the right,
    // the side the knob has left free.
    const float knobX = on ? x0 + 19.0f : x0 + 3.0f;
    fillVertical (g, { knobX, 4.0f, 15.0f, 12.0f }, Colour (0xffc9ced4), Colour (0xff5d646c), 6.0f);
    g.setColour (on ? accent : Colour (0xff3a3f45));
    g.fillEllipse (on ? x0 + 7.0f : x0 + 24.0f, 7.5f, 5.0f, 5.0f);
}

void buttonPiece (Graphics& g, int w, int h, Colour face, bool leftEnd)
{
    // The rectangle runs 10 pixels past the side that joins another piece, so those corners fall
    // outside the picture. A left end is therefore rounded on the left and open on the right, and
    // the other piece is the reverse.
    const juce::Rectangle<float> r (leftEnd ? 0.5f : -10.0f, 0.5f, (float) w + 9.5f, (float) h - 1.0f);
    fillVertical (g, r, face.brighter (0.35f), face.darker (0.4f), 4.0f);
    g.setColour (edge);
    g.drawRoundedRectangle (r, 4.0f, 1.0f);
}

void keyPicture (Graphics& g, int w, int h, bool black, bool down)
{
    const auto r = juce::Rectangle<float> (0.0f, 0.0f, (float) w, (float) h);
    if (black)
    {
        // Opaque to the last pixel: the key repaints only itself, so a see-through pixel would
        // show whatever was drawn there before.
        g.fillAll (Colour (0xff111111));
        // Trimming the bottom row leaves the fillAll colour there, a dark line under the gradient.
        fillVertical (g, r.withTrimmedBottom (1.0f), down ? Colour (0xff3a3e44) : Colour (0xff25282c),
                      down ? Colour (0xff15171a) : Colour (0xff050506), 2.0f);
        g.setColour (Colour (0x40ffffff));
        // A light stripe near the left edge, 6 pixels longer when the key is down.
        g.fillRect (3.0f, 2.0f, 2.0f, (float) h - (down ? 6.0f : 12.0f));
        return;
    }
    g.setGradientFill (juce::ColourGradient (down ? Colour (0xffbcd6de) : Colour (0xfff4f4f2), 0.0f, 0.0f,
                                             down ? Colour (0xffe4eef1) : Colour (0xffdcdcd8), 0.0f, (float) h, false));
    g.fillRect (r);
    g.setColour (Colour (0xff3a3a3a));
    g.drawRect (r, 1.0f);
    g.setColour (Colour (down ? 0x30000000 : 0x18000000));
    // A shaded band at the bottom, 7 pixels high when up and 3 when down; for the 152-pixel key it
    // starts at y 144 or 148.
    g.fillRect (1.0f, (float) h - (down ? 4.0f : 8.0f), (float) w - 2.0f, down ? 3.0f : 7.0f);
}

void groupTile (Graphics& g, int w, int h, Colour base, int seed)
{
    g.fillAll (base);
    grain (g, w, h, Colour (0x0cffffff), seed);
}

// One rounded corner of a panel: the panel's colour inside the curve, transparent outside.
void groupCorner (Graphics& g, Colour base, float dx, float dy)
{
    g.setColour (base);
    // The 40 × 40 rectangle is offset so only one of its corners lands in the 20 × 20 picture:
    // with dx and dy both -20, its bottom-right quarter shows.
    g.fillRoundedRectangle (dx, dy, 40.0f, 40.0f, 12.0f);
}

void wheelFrame (Graphics& g, int frame)
{
    // Frames sit 31 pixels apart; the 35 frames of wheel_strip end at 34 × 31 + 28 = 1082 of 1084
    // pixels.
    const float x0 = 31.0f * (float) frame;
    const juce::Rectangle<float> face (x0 + 3.0f, 2.0f, 25.0f, 108.0f);
    fillVertical (g, face, Colour (0xff2b2f34), Colour (0xff2b2f34), 5.0f);
    for (int i = 0; i < 14; ++i)
    {
        // Fourteen ribs 8 pixels apart slide up one pixel per frame and wrap within the 104-pixel
        // face. The value stays non-negative because frame never exceeds 34.
        const float y = 4.0f + (float) ((i * 8 + 34 - frame) % 104);
        // Ribs near the face's middle are brightest and those at its ends darkest, following half
        // a sine over the face.
        const float shade = 0.5f + 0.5f * std::sin ((y - 4.0f) / 104.0f * 3.14159f);
        g.setColour (Colour (0xff8a939c).withMultipliedBrightness (shade));
        g.fillRect (x0 + 5.0f, y, 21.0f, 1.5f);
    }
    // Dark gradients over the top and bottom 28 pixels shade the face's ends.
    g.setGradientFill (juce::ColourGradient (Colour (0xc0000000), x0, 2.0f, Colour (0x00000000), x0, 30.0f, false));
    g.fillRect (face.withHeight (28.0f));
    g.setGradientFill (juce::ColourGradient (Colour (0x00000000), x0, 82.0f, Colour (0xc0000000), x0, 110.0f, false));
    g.fillRect (face.withTrimmedTop (80.0f));
    // The white mark climbs with the frame: y 100 at frame 0 and 12 at frame 34.
    const float markY = 100.0f - 88.0f * (float) frame / 34.0f;
    g.setColour (Colour (0xfff2f2f2));
    g.fillRect (x0 + 4.0f, markY, 23.0f, 3.0f);
    g.setColour (edge);
    g.drawRoundedRectangle (face, 5.0f, 1.0f);
}

void rateStrip (Graphics& g, bool pressed)
{
    g.fillAll (Colour (0xff101215));
    g.setGradientFill (juce::ColourGradient (accent.brighter (0.2f), 0.0f, 1.0f, accent.darker (0.6f), 0.0f, 17.0f, false));
    // The accent bar between the two arrow buttons, from x 18 to 182.
    g.fillRect (18, 1, 164, 16);
    for (int side = 0; side < 2; ++side)
    {
        const float x = side == 0 ? 0.0f : 183.0f;
        // pressed lightens both buttons and colours both arrows together.
        fillVertical (g, { x + 0.5f, 0.5f, 16.5f, 17.0f }, pressed ? Colour (0xff6d7680) : Colour (0xff4a5058),
                      pressed ? Colour (0xff2f353b) : Colour (0xff1d2024), 3.0f);
        juce::Path arrow;
        if (side == 0)
            arrow.addTriangle (x + 5.0f, 9.0f, x + 11.0f, 4.5f, x + 11.0f, 13.5f);
        else
            arrow.addTriangle (x + 12.0f, 9.0f, x + 6.0f, 4.5f, x + 6.0f, 13.5f);
        g.setColour (pressed ? accent : Colour (0xffd8dde2));
        g.fillPath (arrow);
    }
}

using AddPicture = std::function<void (std::string, int, int, bool, std::function<void (Graphics&, int, int)>)>;

// A broad elliptical arc open to the right, fading out at both of its ends.
void pageArc (Graphics& g, int w, int h)
{
    // The centre sits right of middle. The arc's leftmost point is 9 % of the width in from the
    // left edge and its top is 6 % of the height down, before the 34-pixel stroke.
    const float cx = (float) w * 0.56f, cy = (float) h * 0.5f, rx = (float) w * 0.47f, ry = (float) h * 0.44f;
    // Angles run clockwise from twelve o'clock: the arc starts at 0.78π, lower right, and goes
    // through the bottom, left and top. It ends at 2.22π, upper right, leaving a 0.56π gap on the
    // right.
    const float start = 0.78f * juce::MathConstants<float>::pi, span = 1.44f * juce::MathConstants<float>::pi;
    constexpr int pieces = 120;
    for (int i = 0; i < pieces; ++i)
    {
        const float t = ((float) i + 0.5f) / (float) pieces;
        juce::Path piece;
        // Each of the 120 pieces reaches 0.004 radians into the next, so the strokes overlap
        // instead of leaving seams.
        piece.addCentredArc (cx, cy, rx, ry, 0.0f, start + span * (float) i / pieces,
                             start + span * (float) (i + 1) / pieces + 0.004f, true);
        // Each piece's alpha is 0.85 times a sine of its midpoint, so the arc fades to near zero
        // at both ends and peaks halfway.
        g.setColour (Colour (0xff1d4f9c).withAlpha (0.85f * std::sin (t * juce::MathConstants<float>::pi)));
        g.strokePath (piece, juce::PathStrokeType (34.0f));
    }
}

// The pictures of the editor page: emblems without lettering, the arc and the wiring pieces.
void addEditorPagePictures (const AddPicture& add)
{
    add ("page_maker_logo.png", 179, 52, true, [] (Graphics& g, int w, int h)
         {
             g.setColour (juce::Colours::white);
             // A corner radius of half the inset height makes the outline a pill.
             g.drawRoundedRectangle (2.0f, 2.0f, (float) w - 4.0f, (float) h - 4.0f, (float) h * 0.5f - 2.0f, 2.5f);
             juce::Path wave;
             wave.startNewSubPath (22.0f, (float) h * 0.5f);
             // A sine of amplitude 11 runs from x 22 to w - 22 in 2-pixel steps; at 0.09 radians
             // per pixel, the 179-pixel logo shows about 1.9 periods.
             for (int x = 22; x <= w - 22; x += 2)
                 wave.lineTo ((float) x, (float) h * 0.5f - 11.0f * std::sin ((float) (x - 22) * 0.09f));
             g.strokePath (wave, juce::PathStrokeType (3.0f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
         });
    add ("page_synth_logo.png", 179, 70, true, [] (Graphics& g, int w, int h)
         {
             for (int k = 0; k < 4; ++k)
             {
                 juce::Path saw;
                 const float y0 = 14.0f + 12.0f * (float) k;
                 saw.startNewSubPath (6.0f, y0 + 10.0f);
                 // Each tooth is 28 pixels wide, a ramp up 10 pixels followed by a vertical drop;
                 // for w 179 five whole teeth fit, ending at x 146.
                 for (float x = 6.0f; x + 28.0f <= (float) w - 6.0f; x += 28.0f)
                 {
                     saw.lineTo (x + 28.0f, y0);
                     saw.lineTo (x + 28.0f, y0 + 10.0f);
                 }
                 // Each of the four lines lies 12 pixels lower and 0.2 fainter than the one above.
                 g.setColour (Colour (0xff2f7fe0).withAlpha (1.0f - 0.2f * (float) k));
                 g.strokePath (saw, juce::PathStrokeType (2.5f));
             }
             g.setColour (Colour (0xff5aa6ff));
             g.fillRect (6, h - 6, w - 12, 2);
         });
    add ("page_product_logo.png", 133, 70, true, [] (Graphics& g, int w, int h)
         {
             const float cx = (float) w * 0.5f, cy = (float) h * 0.5f;
             for (int k = 0; k < 3; ++k)
             {
                 const float r = 12.0f + 10.0f * (float) k;
                 juce::Path arc;
                 // Angles run clockwise from the top, so ±2.2 radians leaves a gap of about 1.9
                 // radians at the bottom.
                 arc.addCentredArc (cx, cy, r, r, 0.0f, -2.2f, 2.2f, true);
                 g.setColour (accent.withAlpha (1.0f - 0.25f * (float) k));
                 g.strokePath (arc, juce::PathStrokeType (4.0f));
             }
             g.setColour (amber);
             g.fillEllipse (cx - 6.0f, cy - 6.0f, 12.0f, 12.0f);
         });
    add ("page_arc.png", 787, 646, true, pageArc);

    const Colour wire { 0xffe4ac59 };
    // Each triangle's corners lie on the picture's edges, with a base along one side and the tip
    // at the middle of the opposite side.
    const struct { const char* name; int w, h; float x1, y1, x2, y2, x3, y3; } arrows[] = {
        { "page_arrow_down.png", 16, 10, 0.0f, 0.0f, 16.0f, 0.0f, 8.0f, 10.0f },
        { "page_arrow_up.png", 16, 10, 0.0f, 10.0f, 16.0f, 10.0f, 8.0f, 0.0f },
        { "page_arrow_left.png", 10, 16, 10.0f, 0.0f, 10.0f, 16.0f, 0.0f, 8.0f },
        { "page_arrow_right.png", 10, 16, 0.0f, 0.0f, 0.0f, 16.0f, 10.0f, 8.0f },
    };
    for (const auto& a : arrows)
    {
        // The drawing function runs later from main, after this function and its arrows array are
        // gone, so each lambda keeps its own copy.
        const auto arrow = a;
        add (a.name, a.w, a.h, true, [arrow, wire] (Graphics& g, int, int)
             {
                 juce::Path p;
                 p.addTriangle (arrow.x1, arrow.y1, arrow.x2, arrow.y2, arrow.x3, arrow.y3);
                 g.setColour (wire);
                 g.fillPath (p);
             });
    }
    add ("page_dot.png", 10, 10, true, [wire] (Graphics& g, int w, int h)
         { g.setColour (wire); g.fillEllipse (0.0f, 0.0f, (float) w, (float) h); });
    add ("page_ring.png", 10, 10, true, [wire] (Graphics& g, int w, int h)
         { g.setColour (wire); g.drawEllipse (1.0f, 1.0f, (float) w - 2.0f, (float) h - 2.0f, 2.0f); });
}

std::vector<Picture> pictures()
{
    std::vector<Picture> list;
    // add has AddPicture's signature, so the same callback goes to addBrandPictures and
    // addEditorPagePictures. The list keeps the order of the calls, and main handles the pictures
    // in that order.
    auto add = [&list] (std::string name, int w, int h, bool alpha, std::function<void (Graphics&, int, int)> draw)
    { list.push_back ({ std::move (name), w, h, alpha, std::move (draw) }); };
    addBrandPictures (add);

    // Value control
    add ("cont_knob.png", 3188, 56, true, [] (Graphics& g, int, int)
         { for (int f = 0; f < 55; ++f) knobFrame (g, f); });
    add ("cont_switch.png", 74, 20, true, [] (Graphics& g, int, int)
         { switchFrame (g, 0.0f, false); switchFrame (g, 36.0f, true); });
    add ("cont_box.png", 200, 18, true, [] (Graphics& g, int w, int h)
         {
             // The plate runs 10 pixels past the right edge, so this piece is open on the right;
             // cont_box_end, which starts 10 pixels left of its own edge, closes it.
             fillVertical (g, { 0.5f, 0.5f, (float) w + 10.0f, (float) h - 1.0f }, Colour (0xff07080a), Colour (0xff1e2226), 3.0f);
             g.setColour (Colour (0xff44494f));
             g.drawRoundedRectangle (0.5f, 0.5f, (float) w + 10.0f, (float) h - 1.0f, 3.0f, 1.0f);
         });
    add ("cont_box_end.png", 14, 18, true, [] (Graphics& g, int w, int h)
         {
             fillVertical (g, { -10.0f, 0.5f, (float) w + 9.5f, (float) h - 1.0f }, Colour (0xff07080a), Colour (0xff1e2226), 3.0f);
             g.setColour (Colour (0xff44494f));
             g.drawRoundedRectangle (-10.0f, 0.5f, (float) w + 9.5f, (float) h - 1.0f, 3.0f, 1.0f);
             juce::Path arrow;
             // A small downward triangle, 6 pixels wide and 4 high.
             arrow.addTriangle (3.5f, 7.0f, 9.5f, 7.0f, 6.5f, 11.0f);
             g.setColour (Colour (0xff7d858d));
             g.fillPath (arrow);
         });
    add ("cont_box_overlay.png", 113, 17, true, [] (Graphics& g, int w, int h)
         {
             g.setGradientFill (juce::ColourGradient (Colour (0x26ffffff), 0.0f, 0.0f, Colour (0x00ffffff), 0.0f, (float) h * 0.5f, false));
             // A sheen on the upper half only, fading out at mid-height.
             g.fillRect (1, 1, w - 2, h / 2);
         });
    add ("cont_wave_overlay.png", 62, 26, true, [] (Graphics& g, int w, int h)
         {
             g.setGradientFill (juce::ColourGradient (Colour (0x22ffffff), 0.0f, 0.0f, Colour (0x00ffffff), 0.0f, (float) h * 0.5f, false));
             g.fillRect (1, 1, w - 2, h / 2);
             g.setColour (Colour (0xff5a4a22));
             g.drawRoundedRectangle (0.5f, 0.5f, (float) w - 1.0f, (float) h - 1.0f, 3.0f, 1.0f);
         });

    // Buttons
    const struct { const char* suffix; Colour light, dark; } states[] = {
        { "normal", Colour (0xffaab2ba), Colour (0xff3b4148) },
        { "hover", Colour (0xffc8d4de), Colour (0xff4b545d) },
        { "pressed", Colour (0xff7f98a8), Colour (0xff1f2429) },
    };
    for (const auto& st : states)
    {
        // The colours are copied into locals so the lambdas capture values rather than the loop's
        // struct.
        const auto light = st.light, dark = st.dark;
        add (std::string ("but_body_") + st.suffix + ".png", 60, 18, true, [light] (Graphics& g, int w, int h) { buttonPiece (g, w, h, light, true); });
        add (std::string ("but_end_") + st.suffix + ".png", 47, 18, true, [light] (Graphics& g, int w, int h) { buttonPiece (g, w, h, light, false); });
        add (std::string ("but_small_body_") + st.suffix + ".png", 47, 14, true, [dark] (Graphics& g, int w, int h) { buttonPiece (g, w, h, dark, true); });
        // The small end is 23 pixels wide at rest and 33 when hovered or pressed.
        const bool rest = std::string (st.suffix) == "normal";
        add (std::string ("but_small_end_") + st.suffix + ".png", rest ? 23 : 33, 14, true, [dark] (Graphics& g, int w, int h) { buttonPiece (g, w, h, dark, false); });
    }

    // Program list
    add ("grid_background.png", 246, 360, true, [] (Graphics& g, int w, int h)
         {
             g.fillAll (Colour (0xff3c5866));
             grain (g, w, h, Colour (0x30000000), 7);
         });
    add ("grid_thumb.png", 25, 43, true, [] (Graphics& g, int w, int h)
         {
             fillVertical (g, { 0.5f, 0.5f, (float) w - 1.0f, (float) h - 1.0f }, Colour (0xff9aa3ad), Colour (0xff3e454c), 4.0f);
             g.setColour (edge);
             // Four grip ridges, 4 pixels apart from y 15 to 27.
             for (int y = 15; y <= 27; y += 4)
                 g.fillRect (6, y, w - 12, 1);
         });

    // Envelope graph
    add ("envel_background.png", 218, 73, true, [] (Graphics& g, int w, int h)
         {
             g.fillAll (Colour (0xff0b0d0f));
             g.setColour (Colour (0xff1c2329));
             // Grid lines run vertically every 28 pixels from x 12 and horizontally every 10
             // pixels from y 9 to 59.
             for (int x = 12; x < w; x += 28)
                 g.fillRect (x, 4, 1, h - 8);
             for (int y = 9; y <= 59; y += 10)
                 g.fillRect (4, y, w - 8, 1);
         });
    add ("envel_overlay.png", 210, 66, true, [] (Graphics& g, int w, int h)
         {
             g.setGradientFill (juce::ColourGradient (Colour (0xffffffff), 0.0f, 0.0f, Colour (0x00ffffff), 0.0f, (float) h * 0.45f, false));
             g.fillRect (0, 0, w, h / 2);
             // The graph is 65 pixels high: the frame stays inside that, the last row is spare.
             g.setColour (Colour (0xff000000));
             g.drawRect (0, 0, w, h - 1, 2);
         });

    // Shared resources
    add ("res_keyboard_header.png", 1440, 78, true, [] (Graphics& g, int w, int h)
         {
             fillVertical (g, { 0.0f, 0.0f, (float) w, (float) h }, Colour (0xff2e3238), Colour (0xff121416), 0.0f);
             grain (g, w, h, Colour (0x10ffffff), 3);
             g.setColour (edge);
             g.fillRect (0, h - 2, w, 2);
         });
    const struct { const char* set; Colour base; int seed; } sets[] = {
        { "a", Colour (0xff23303a), 11 }, { "b", Colour (0xff2b2f35), 12 }
    };
    // Sets a and b each get four corners and a tile; their different seeds give each tile its own
    // grain.
    for (const auto& set : sets)
    {
        const auto base = set.base;
        const int seed = set.seed;
        // The offsets choose which corner of groupCorner's 40-pixel rectangle shows: -20 moves it
        // up or left, so its bottom or right half lands in the picture.
        const struct { const char* corner; float dx, dy; } corners[] = {
            { "bl", 0.0f, -20.0f }, { "br", -20.0f, -20.0f }, { "tl", 0.0f, 0.0f }, { "tr", -20.0f, 0.0f }
        };
        for (const auto& c : corners)
        {
            const float dx = c.dx, dy = c.dy;
            add (std::string ("res_group_") + c.corner + "_" + set.set + ".png", 20, 20, true, [base, dx, dy] (Graphics& g, int, int) { groupCorner (g, base, dx, dy); });
        }
        add (std::string ("res_group_tile_") + set.set + ".png", 100, 100, true, [base, seed] (Graphics& g, int w, int h) { groupTile (g, w, h, base, seed); });
    }
    // Keys keep no alpha channel: render fills them black first, and the key then paints over
    // every pixel.
    add ("res_white_key.png", 25, 152, false, [] (Graphics& g, int w, int h) { keyPicture (g, w, h, false, false); });
    add ("res_white_key_down.png", 25, 152, false, [] (Graphics& g, int w, int h) { keyPicture (g, w, h, false, true); });
    add ("res_black_key.png", 16, 100, false, [] (Graphics& g, int w, int h) { keyPicture (g, w, h, true, false); });
    add ("res_black_key_down.png", 16, 100, false, [] (Graphics& g, int w, int h) { keyPicture (g, w, h, true, true); });

    // Program display, LED switch, check box
    add ("lcd_plate.png", 182, 45, true, [] (Graphics& g, int w, int h)
         {
             fillVertical (g, { 0.0f, 0.0f, (float) w, (float) h }, Colour (0xff30353b), Colour (0xff15181b), 5.0f);
             // The lit screen sits 4 pixels inside a darker bezel.
             fillVertical (g, { 4.0f, 4.0f, (float) w - 8.0f, (float) h - 8.0f }, Colour (0xff9ed3e0), Colour (0xff6fb0c2), 3.0f);
             g.setColour (Colour (0x30000000));
             g.drawRoundedRectangle (4.5f, 4.5f, (float) w - 9.0f, (float) h - 9.0f, 3.0f, 1.0f);
         });
    add ("led_switch.png", 28, 9, true, [] (Graphics& g, int, int)
         {
             for (int on = 0; on < 2; ++on)
             {
                 // Off and on states side by side, 13 pixels each with a 2-pixel gap.
                 const float x = on ? 15.0f : 0.0f;
                 fillVertical (g, { x, 0.0f, 13.0f, 9.0f }, Colour (0xff0d0f11), Colour (0xff30343a), 2.0f);
                 g.setColour (on ? Colour (0xff54f07a) : Colour (0xff2f4a36));
                 g.fillRoundedRectangle (x + 2.0f, 2.0f, 9.0f, 5.0f, 1.5f);
             }
         });
    const struct { const char* name; int look; } checks[] = {
        { "check_ticked.png", 1 }, { "check_unticked.png", 0 }, { "check_pressed.png", 2 }
    };
    for (const auto& c : checks)
    {
        // look 0 is unticked, 1 is ticked with an accent fill, and 2 is pressed with a lighter
        // top.
        const int look = c.look;
        add (c.name, 20, 11, true, [look] (Graphics& g, int w, int h)
             {
                 fillVertical (g, { 0.5f, 0.5f, (float) w - 1.0f, (float) h - 1.0f },
                               look == 2 ? Colour (0xff4a5561) : Colour (0xff1a1d21), Colour (0xff07080a), 2.0f);
                 g.setColour (Colour (0xff6d757e));
                 g.drawRoundedRectangle (0.5f, 0.5f, (float) w - 1.0f, (float) h - 1.0f, 2.0f, 1.0f);
                 if (look == 1)
                 {
                     g.setColour (accent);
                     g.fillRoundedRectangle (4.0f, 3.0f, (float) w - 8.0f, (float) h - 6.0f, 1.5f);
                 }
             });
    }

    // Millisecond slider
    add ("rate_normal.png", 200, 18, true, [] (Graphics& g, int, int) { rateStrip (g, false); });
    add ("rate_pressed.png", 200, 18, true, [] (Graphics& g, int, int) { rateStrip (g, true); });

    // Keyboard drawer
    add ("kb_wheel_housing.png", 168, 291, true, [] (Graphics& g, int w, int h)
         {
             const juce::Rectangle<float> r (4.0f, 4.0f, (float) w - 8.0f, (float) h - 8.0f);
             fillVertical (g, r, Colour (0xff050607), Colour (0xff24282d), 18.0f);
             g.setColour (Colour (0xff3c4249));
             g.drawRoundedRectangle (r, 18.0f, 3.0f);
         });
    add ("kb_handle.png", 100, 20, true, [] (Graphics& g, int w, int h)
         {
             fillVertical (g, { 0.0f, 0.0f, (float) w, (float) h }, Colour (0xff3c4249), Colour (0xff16191c), 0.0f);
             g.setColour (Colour (0xff0a0b0d));
             g.fillRect (0, h - 1, w, 1);
             g.setColour (Colour (0x50ffffff));
             g.fillRect (0, 0, w, 1);
         });
    add ("octave_strip.png", 269, 18, true, [] (Graphics& g, int w, int h)
         {
             g.fillAll (Colour (0xffe8e8e4));
             g.setColour (Colour (0xff4a4a4a));
             // Seven white-key lines per 25-pixel octave, one every 25 / 7 ≈ 3.57 pixels.
             for (int k = 0; k * 25.0f / 7.0f < (float) w; ++k)
                 g.fillRect ((float) k * 25.0f / 7.0f, 0.0f, 0.6f, (float) h);
             const float blacks[] = { 2.3f, 5.9f, 12.6f, 16.2f, 19.8f };
             g.setColour (Colour (0xff111111));
             // Five black keys per octave at fixed offsets; at w 269 the eleventh octave starts at
             // 250, and its last black key, at 269.8, falls outside.
             for (int o = 0; o * 25 < w; ++o)
                 for (float b : blacks)
                     g.fillRect (25.0f * (float) o + b, 0.0f, 2.2f, (float) h * 0.6f);
             g.setColour (Colour (0xff222222));
             g.drawRect (0, 0, w, h, 1);
         });
    add ("vel_value_box.png", 27, 13, false, [] (Graphics& g, int w, int h)
         {
             g.fillAll (Colour (0xff0a0c0e));
             g.setColour (Colour (0xff2f363c));
             g.drawRect (0, 0, w, h, 1);
         });
    add ("wheel_strip.png", 1084, 112, true, [] (Graphics& g, int, int)
         { for (int f = 0; f < 35; ++f) wheelFrame (g, f); });

    // Sequencer track: a dark plate under the bars, its top strip (the RST/OFF buttons) set apart
    add ("seq_track.png", 458, 155, false, [] (Graphics& g, int w, int h)
         {
             fillVertical (g, { 0.0f, 0.0f, (float) w, (float) h }, Colour (0xff1c232b), Colour (0xff0d1014), 0.0f);
             g.setColour (Colour (0xff0a0c0f));
             // The top 16 rows form the darker strip, with a lighter line at row 16 dividing it
             // from the plate.
             g.fillRect (0, 0, w, 16);
             g.setColour (Colour (0xff2c3540));
             g.fillRect (0, 16, w, 1);
             g.setColour (edge);
             g.drawRect (0, 0, w, h, 1);
         });

    addEditorPagePictures (add);
    return list;
}

juce::Image render (const Picture& p)
{
    // The image starts cleared, which is transparent for ARGB, and uses JUCE's software renderer.
    juce::Image image (p.alpha ? juce::Image::ARGB : juce::Image::RGB, p.width, p.height, true,
                       juce::SoftwareImageType());
    Graphics g (image);
    // An RGB picture is filled black first, so any pixel left unpainted is black.
    if (! p.alpha)
        g.fillAll (juce::Colours::black);
    p.draw (g, p.width, p.height);
    return image;
}

juce::MemoryBlock encode (const juce::Image& image)
{
    juce::MemoryOutputStream out;
    // The PNG is encoded in memory so the same bytes can either be written or compared with the
    // file.
    juce::PNGImageFormat().writeImageToStream (image, out);
    return out.getMemoryBlock();
}

} // namespace

int main (int argc, char** argv)
{
    // Accepts either one argument, the folder, or --check followed by the folder; anything else
    // prints the usage and exits with 2.
    const bool check = argc == 3 && juce::String (argv[1]) == "--check";
    if (argc != 2 && ! check)
    {
        std::cerr << "usage: vorlan_pictures [--check] <folder>\n";
        return 2;
    }
    // The folder is always the last argument, resolved against the current working directory.
    const juce::File folder (juce::File::getCurrentWorkingDirectory().getChildFile (argv[argc - 1]));
    // Only writing creates the folder; in check mode a missing folder makes every load fail, so
    // every picture counts as differing.
    if (! check)
        folder.createDirectory();

    int failures = 0;
    for (const auto& p : pictures())
    {
        const auto bytes = encode (render (p));
        const auto file = folder.getChildFile (p.fileName);
        if (check)
        {
            juce::MemoryBlock existing;
            // A missing or unreadable file differs, and identical bytes pass at once; otherwise
            // samePicture decides whether the differing bytes still show the same picture.
            if (! file.loadFileAsData (existing) || (existing != bytes && ! samePicture (existing, bytes)))
            {
                std::cerr << "differs: " << p.fileName << "\n";
                ++failures;
            }
        }
        else if (! file.replaceWithData (bytes.getData(), bytes.getSize()))
        {
            std::cerr << "cannot write " << file.getFullPathName() << "\n";
            ++failures;
        }
    }
    // Exits with 1 when any picture differs or could not be written, and with 0 otherwise.
    return failures == 0 ? 0 : 1;
}
