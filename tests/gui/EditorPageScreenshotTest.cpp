/*
 * Draws the editor page and its group focus overlay off screen at several scales and saves PNG
 * screenshots, with 4 times enlargements of chosen regions. PageHolder places the page under a
 * 28-pixel band in a 1607 by 686 area scaled by s, and keeps the overlay hidden until showGroup
 * gives it a place. The fixture's shoot puts the edit buffer on the page's and the overlay's
 * control sets before the snapshot; PageFixture supplies the state.
 */
#include "pages/EditorPanel.h"
#include "pages/FlashPanel.h"
#include "tests/support/PageTesting.h"
#include "tests/support/TestEnvironment.h"
#include "tests/support/WidgetTesting.h"

#include <gtest/gtest.h>

namespace
{
// The editor page below a 28-pixel bar, as the window shows it, with the overlay over it.
class PageHolder final : public juce::Component
{
public:
    explicit PageHolder (MidiCntrState& state, float s) : page (&state), overlay (&state)
    {
        setOpaque (true);
        // Truncated to whole pixels: at s = 0.5 the holder is 803 by 343.
        setSize ((int) (1607.0f * s), (int) (686.0f * s));
        page.setScale (s);
        page.setBounds (0, 28, getWidth(), getHeight() - 28);
        addAndMakeVisible (page);
        // Added hidden; only showGroup gives it bounds and shows it.
        addChildComponent (overlay);
    }

    // Black fills the 28-pixel band that the page leaves empty.
    void paint (juce::Graphics& g) override { g.fillAll (juce::Colours::black); }

    EditorPanel page;
    FlashPanel overlay;
};

void save (const juce::Image& image, const juce::String& name)
{
    saveScreenshot (image, juce::File (VORLAN_ARTIFACT_DIR), name);
}

// A region enlarged 4 times, pixel for pixel, for looking at seams and cut letters.
juce::Image zoomed (const juce::Image& shot, juce::Rectangle<int> area)
{
    juce::Image big (juce::Image::RGB, area.getWidth() * 4, area.getHeight() * 4, false);
    juce::Graphics g (big);
    // Low quality copies each source pixel to a 4 by 4 block instead of blending; a 340 by 110
    // area gives a 1360 by 440 image.
    g.setImageResamplingQuality (juce::Graphics::lowResamplingQuality);
    g.drawImage (shot, 0, 0, big.getWidth(), big.getHeight(), area.getX(), area.getY(), area.getWidth(), area.getHeight());
    return big;
}

struct EditorPageScreenshots : ::testing::Test, PageFixture
{
    juce::Image shoot (PageHolder& holder)
    {
        showEditBuffer (holder.page.controlSet);
        showEditBuffer (holder.overlay.controlSet);
        return holder.createComponentSnapshot (holder.getLocalBounds());
    }
};
} // namespace

TEST_F (EditorPageScreenshots, InitProgramAtEveryScale)
{
    for (float s : { widgettest::smallestScale, 1.0f, widgettest::largestScale })
    {
        PageHolder holder (state, s);
        const auto shot = shoot (holder);
        EXPECT_EQ (shot.getWidth(), (int) (1607.0f * s));
        // The file name carries the holder's width, so the three scales write three files.
        save (shot, "editor-init-" + juce::String (holder.getWidth()) + ".png");
        if (s == 1.0f)
        {
            // These regions are in pixels of the scale 1 layout, so they are taken only there.
            save (zoomed (shot, { 7, 188, 340, 110 }), "editor-init-osc-4x.png");
            save (zoomed (shot, { 345, 424, 390, 220 }), "editor-init-filter-4x.png");
        }
        if (s < 1.0f)
            save (zoomed (shot, { 0, 100, 400, 200 }), "editor-init-smallest-4x.png");
    }
}

TEST_F (EditorPageScreenshots, FactoryProgramAndTheGroupFocusOverlay)
{
    state.selectProgram (0, 3, false, false);
    PageHolder holder (state, 1.0f);
    save (shoot (holder), "editor-factory.png");

    // Makes the holder about 800 pixels wide.
    const float s = 800.0f / 1607.0f;
    PageHolder small (state, s);
    // The overlay starts under the band and ends at the holder's bottom: its height is (int) (686
    // * s) - 28.
    small.overlay.showGroup (PanelTables::lfo, { 0, 28, FlashPanel::overlayWidth (s), (int) (686.0f * s) - 28 },
                             small.page.controlSet);
    const auto shot = shoot (small);
    save (shot, "editor-overlay-lfo.png");
    // The holder's pixel at (400, 127) must match the LFO panel's own pixel at (284, 20), so the
    // panel shows on screen 116 pixels right of and 79 below the overlay's top-left.
    EXPECT_EQ (shot.getPixelAt (400, 28 + 79 + 20), small.overlay.controlSet.panel (PanelTables::lfo)
                                                        .createComponentSnapshot ({ 284, 20, 1, 1 }).getPixelAt (0, 0));
}
