/*
 * Tests the flash overlay, a second control set that shows one panel at a time over the editor
 * page. openOn opens a panel in the area that an 800-wide editor leaves above its drawer.
 * showGroup and hideGroup both take the page's control set, and the tests check the repaint modes
 * swapped between the two sets, each panel's scale and centring, background copies, veil clicks,
 * and edits that reach the host and synthesizer.
 */
#include "pages/EditorPanel.h"
#include "pages/FlashPanel.h"
#include "tests/support/PageTesting.h"
#include "tests/support/WidgetTesting.h"

#include <gtest/gtest.h>

using namespace widgettest;

namespace
{
struct FlashPanelTest : ::testing::Test, PageFixture
{
    FlashPanelTest()
    {
        showEditBuffer (page.controlSet);
        showEditBuffer (overlay.controlSet);
    }

    // What the main component does for an editor 800 wide: the drawer's top at trunc(686 s).
    void openOn (PanelTables::Index index)
    {
        // s = 800 / 1607, about 0.4978, so drawerY = trunc(341.5) = 341 and the overlay is 800
        // wide and 341 − 28 = 313 high, starting at y 28.
        const float s = 800.0f / 1607.0f;
        const int drawerY = (int) (686.0f * s);
        overlay.showGroup (index, { 0, 28, FlashPanel::overlayWidth (s), drawerY - 28 }, page.controlSet);
    }

    EditorPanel page { &state };
    FlashPanel overlay { &state };
};
} // namespace

TEST_F (FlashPanelTest, StartsHiddenWithEveryPanelSizedAndItsControlsDeferred)
{
    EXPECT_FALSE (overlay.isVisible());
    EXPECT_EQ (overlay.getBounds(), juce::Rectangle<int> (0, 0, 100, 100));
    EXPECT_EQ (overlay.shownGroup, &overlay.controlSet.panel (PanelTables::amp));
    EXPECT_EQ (overlay.controlSet.panel (PanelTables::lfo).getBounds(), juce::Rectangle<int> (0, 0, 568, 154));
    for (auto* c : overlay.paramControls)
        EXPECT_FALSE (c->liveRepaint);
    for (auto* c : page.paramControls)
        EXPECT_TRUE (c->liveRepaint);
}

TEST_F (FlashPanelTest, OnlyAShownPanelCopiesItsBackgroundIntoItsControls)
{
    const auto copies = [this] (PanelTables::Index index)
    {
        int n = 0;
        for (auto* c : overlay.controlSet.panel (index).controls)
            n += c->hasBackground;
        return n;
    };
    for (int i = 0; i < PanelTables::numPanels; ++i)
        EXPECT_EQ (copies ((PanelTables::Index) i), 0) << i;

    openOn (PanelTables::lfo);
    // Painting the whole overlay into an image is what makes the shown panel copy its background
    // into its controls.
    juce::Image shot (juce::Image::ARGB, overlay.getWidth(), overlay.getHeight(), true);
    juce::Graphics g (shot);
    overlay.paintEntireComponent (g, true);
    EXPECT_GT (copies (PanelTables::lfo), 0);
    EXPECT_EQ (copies (PanelTables::amp), 0);
}

// In a window 377 high the page area is 272 high, lower than the oscillators' 279: the panel is
// shown smaller and whole; in a larger area it is back at scale 1.
TEST_F (FlashPanelTest, APanelLargerThanTheAreaIsShownSmallerAndWhole)
{
    auto& osc = overlay.controlSet.panel (PanelTables::osc);
    // The 272-high area is lower than the oscillator panel's 279, so the scale becomes 272 / 279
    // and the panel still fits inside.
    overlay.showGroup (PanelTables::osc, { 0, 28, 704, 272 }, page.controlSet);
    EXPECT_FLOAT_EQ (osc.scale, 272.0f / 279.0f);
    EXPECT_TRUE (overlay.getLocalBounds().contains (osc.getBounds())) << osc.getBounds().toString();

    openOn (PanelTables::osc);
    EXPECT_FLOAT_EQ (osc.scale, 1.0f);
    // Centred at scale 1 in 800 by 313: x = (800 − 330) / 2 = 235 and y = (313 − 279) / 2 = 17.
    EXPECT_EQ (osc.getBounds(), juce::Rectangle<int> (235, 17, 330, 279));
}

TEST_F (FlashPanelTest, OpensThePanelCentredAtScaleOneAndSwapsTheRepaintModes)
{
    openOn (PanelTables::lfo);
    EXPECT_TRUE (overlay.isVisible());
    EXPECT_EQ (overlay.getBounds(), juce::Rectangle<int> (0, 28, 800, 313));
    auto& lfo = overlay.controlSet.panel (PanelTables::lfo);
    EXPECT_EQ (overlay.shownGroup, &lfo);
    EXPECT_TRUE (lfo.isVisible());
    // (800 − 568) / 2 = 116, and (313 − 154) / 2 = 79.5, truncated to 79.
    EXPECT_EQ (lfo.getBounds(), juce::Rectangle<int> (116, 79, 568, 154));
    EXPECT_TRUE (overlay.isAlwaysOnTop());

    // A host change of 40 reaches both sets: the overlay's knob at once, the page's later.
    page.setParamValue (page.paramControls[40], 99);
    // Given the page's control, the overlay sets its own knob and paints it at once, while the
    // page's control is only marked for a later repaint.
    overlay.setParamValue (page.paramControls[40], 99);
    EXPECT_EQ (overlay.paramControls[40]->currentValue, 99);
    EXPECT_FALSE (overlay.paramControls[40]->repaintPending);
    EXPECT_TRUE (page.paramControls[40]->repaintPending);

    openOn (PanelTables::amp);
    EXPECT_FALSE (lfo.isVisible());
    EXPECT_EQ (overlay.controlSet.panel (PanelTables::amp).getBounds(), juce::Rectangle<int> (274, 46, 252, 220));

    // Hiding clears the page's pending repaints, the envelope's included, and gives live
    // repainting back to the page and not to the overlay.
    overlay.hideGroup (page.controlSet);
    EXPECT_FALSE (overlay.isVisible());
    EXPECT_FALSE (page.paramControls[40]->repaintPending);
    EXPECT_TRUE (page.paramControls[40]->liveRepaint);
    EXPECT_FALSE (overlay.paramControls[40]->liveRepaint);
    EXPECT_FALSE (page.controlSet.envelopes[0]->repaintPending);
}

TEST_F (FlashPanelTest, AClickOnTheVeilAsksToCloseAndAPanelClickDoesNot)
{
    openOn (PanelTables::lfo);
    ChangeLog log (overlay, [] { return juce::String ("veil"); });
    down (overlay.controlSet.panel (PanelTables::lfo), 300, 10);
    EXPECT_TRUE (log.take().isEmpty());
    down (overlay, 5, 5);
    EXPECT_EQ (log.take().size(), 1);
}

TEST_F (FlashPanelTest, EditsInTheOverlayTakeThePagesRoad)
{
    // The menu answers 3 at once; 3 / 4 gives host value 0.75, and 41 is index byte 29.
    overlay.controlSet.openValueMenu = [] (StsCont&, std::function<void (int)> onChosen) { onChosen (3); };
    openOn (PanelTables::lfo);
    auto& shape = *overlay.paramControls[41];
    down (shape, 20, 5);
    up (shape, 20, 5);
    deliver();
    EXPECT_EQ (host.log, juce::StringArray ({ "begin 41", "value 41 0.7500", "end 41" }));
    EXPECT_EQ (sentToSynth(), juce::StringArray ("F0 01 20 01 01 29 03 00 F7"));
    EXPECT_EQ (shape.currentValue, 3);
}

TEST_F (FlashPanelTest, OverlayWidthIsTheSinglePrecisionProduct)
{
    // The width is the single-precision product, truncated: 808/1607 times 1607 lands just under
    // 808 and gives 807, and 820 likewise gives 819.
    EXPECT_EQ (FlashPanel::overlayWidth (800.0f / 1607.0f), 800);
    EXPECT_EQ (FlashPanel::overlayWidth (808.0f / 1607.0f), 807);
    EXPECT_EQ (FlashPanel::overlayWidth (820.0f / 1607.0f), 819);
}
