/*
 * Lays out the editor page at a scale: the constructor loads the pictures, places each section
 * panel at its base bounds, places the program display, then shows the panels. setScale rescales
 * the panels and the display. paint draws the background pictures and the display frame below the
 * panels, and paintOverChildren draws the wiring over them, with every page coordinate multiplied
 * by scale.
 */
#include "pages/EditorPanel.h"

#include "core/MidiCntrState.h"
#include "widgets/Picture.h"

#include <VorlanBinaryData.h>

namespace
{
// One piece of the wiring, page pixels at scale 1: a picture at its natural size, or a bar.
struct Wire
{
    // Pictures take their size from the image; only bars use w and h.
    enum Kind { dot, ring, bar, down, up, right } kind;
    int x, y, w = 0, h = 0;
};

std::vector<Wire> makeWiring()
{
    // A bar running right ends where its arrow starts: 332 plus width 14 reaches the arrow at 346.
    // In the chain loop below, x = 715 puts the dot at 715, its 6-pixel bar at 720 and the arrow
    // at 726.
    std::vector<Wire> w {
        // Oscillators, external input and noise into the low-pass filter
        { Wire::dot, 288, 433 }, { Wire::bar, 291, 438, 3, 18 }, { Wire::bar, 291, 453, 57, 3 }, { Wire::right, 346, 446 },
        { Wire::ring, 255, 486 }, { Wire::bar, 263, 489, 85, 3 }, { Wire::right, 346, 483 },
        { Wire::dot, 327, 526 }, { Wire::bar, 332, 529, 14, 3 }, { Wire::right, 346, 523 },
        // Feedback and delay back into the filter, delay right part to its left part
        { Wire::dot, 1112, 392 }, { Wire::bar, 1115, 387, 3, 12 }, { Wire::bar, 477, 387, 641, 3 },
        { Wire::bar, 477, 387, 3, 12 }, { Wire::down, 471, 396 },
        { Wire::dot, 1440, 609 }, { Wire::bar, 1443, 616, 3, 9 }, { Wire::bar, 478, 622, 965, 3 },
        { Wire::bar, 478, 616, 3, 9 }, { Wire::up, 471, 606 },
        { Wire::dot, 1473, 392 }, { Wire::bar, 1477, 387, 3, 12 }, { Wire::bar, 1289, 387, 188, 3 },
        { Wire::bar, 1289, 387, 3, 12 }, { Wire::down, 1283, 396 },
    };
    // The chain filter, amp, high-pass filter, feedback, distortion, delay
    for (int x : { 715, 971, 1063, 1155, 1247 })
        w.insert (w.end(), { { Wire::dot, x, 501 }, { Wire::bar, x + 5, 505, 6, 3 }, { Wire::right, x + 11, 498 } });
    // Delay into the output hack
    w.insert (w.end(), { { Wire::dot, 1502, 445 }, { Wire::bar, 1507, 449, 6, 3 }, { Wire::right, 1513, 442 } });
    return w;
}

const std::vector<Wire>& wiring()
{
    // Built once, on first use, and shared by every page and every paint.
    static const auto list = makeWiring();
    return list;
}
} // namespace

EditorPanel::EditorPanel (MidiCntrState* state)
    : midiCntrState (state), controlSet (*state, *this)
{
    // No cached picture of the whole page: each section panel keeps its own, which is what repaints.
    setOpaque (true);

    using namespace VorlanBinaryData;
    arrowDownPicture = picture (page_arrow_down_png, page_arrow_down_pngSize);
    arrowLeftPicture = picture (page_arrow_left_png, page_arrow_left_pngSize);
    arrowRightPicture = picture (page_arrow_right_png, page_arrow_right_pngSize);
    arrowUpPicture = picture (page_arrow_up_png, page_arrow_up_pngSize);
    dotPicture = picture (page_dot_png, page_dot_pngSize);
    ringPicture = picture (page_ring_png, page_ring_pngSize);

    // The control set added the panels hidden; here they get their base bounds at scale 1, and
    // they are shown only at the end.
    for (auto& p : controlSet.panels)
        p->setBounds (p->baseX, p->baseY, p->baseWidth, p->baseHeight);

    makerLogoPicture = picture (page_maker_logo_png, page_maker_logo_pngSize);
    synthLogoPicture = picture (page_synth_logo_png, page_synth_logo_pngSize);
    productLogoPicture = picture (page_product_logo_png, page_product_logo_pngSize);
    arcPicture = picture (page_arc_png, page_arc_pngSize);

    addAndMakeVisible (programDisplay);
    programDisplay.setTopLeftPosition (438, 192);

    for (auto& p : controlSet.panels)
        p->setVisible (true);
}

EditorPanel::~EditorPanel() = default;

void EditorPanel::setScale (float s)
{
    // Stored first, because paint and drawWiring read it for every coordinate.
    scale = s;
    for (auto& p : controlSet.panels)
        p->setScale (s);
    // The display's base box is scaled and truncated: at s = 0.5, the values 438, 192, 182 and 45
    // become 219, 96, 91 and 22.
    programDisplay.setBounds ((int) (438.0f * s), (int) (192.0f * s), (int) (182.0f * s), (int) (45.0f * s));
    programDisplay.scale = s;
    programDisplay.repaint();
}

void EditorPanel::drawPicture (juce::Graphics& g, const juce::Image& image, float x, float y, float w, float h) const
{
    const float s = scale;
    // Position and size are truncated separately, so a picture may land a pixel off from the
    // float-filled bars.
    g.drawImage (image, (int) (x * s), (int) (y * s), (int) (w * s), (int) (h * s),
                 0, 0, image.getWidth(), image.getHeight());
}

void EditorPanel::paint (juce::Graphics& g)
{
    const float s = scale;
    // The page is opaque, so it must fill its whole area.
    g.fillAll (juce::Colour (0xff00002f));
    drawPicture (g, arcPicture, 355, 160, 283, 224);
    drawPicture (g, makerLogoPicture, 459, 250, 137, 40);
    drawPicture (g, synthLogoPicture, 502, 295, 167, 65);
    drawPicture (g, productLogoPicture, 1444, 0, 133, 70);

    g.setColour (juce::Colour (0xffe4e4e4));
    // The frame sits 7 pixels left of and above the display, and its line width is s.
    g.drawRoundedRectangle (431.0f * s, 185.0f * s, 195.0f * s, 58.0f * s, 10.0f * s, s);
}

void EditorPanel::paintOverChildren (juce::Graphics& g)
{
    drawWiring (g);
}

void EditorPanel::drawWiring (juce::Graphics& g) const
{
    const float s = scale;
    g.setColour (juce::Colour (0xffe4ac59));
    // Bars are filled in the wiring colour; every other kind draws its picture at natural size,
    // which drawPicture then scales.
    for (const auto& w : wiring())
    {
        const juce::Image* image = nullptr;
        switch (w.kind)
        {
            case Wire::dot:   image = &dotPicture; break;
            case Wire::ring:  image = &ringPicture; break;
            case Wire::down:  image = &arrowDownPicture; break;
            case Wire::up:    image = &arrowUpPicture; break;
            case Wire::right: image = &arrowRightPicture; break;
            case Wire::bar:
                g.fillRect ((float) w.x * s, (float) w.y * s, (float) w.w * s, (float) w.h * s);
                // continue skips the picture step, where the image pointer is still null for a
                // bar.
                continue;
        }
        drawPicture (g, *image, (float) w.x, (float) w.y, (float) image->getWidth(), (float) image->getHeight());
    }
}
