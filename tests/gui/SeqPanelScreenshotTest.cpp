#include "core/MidiCntrState.h"
#include "pages/SeqPanel.h"
#include "tests/support/FakePlatform.h"
#include "tests/support/TestEnvironment.h"

#include <gtest/gtest.h>

namespace
{
// A short phrase per track: a melody with a reset on track 1, an off step, a ramp, a few codes.
void fillTracks (SeqPanel& page)
{
    const juce::uint8 tracks[4][16] {
        { 48, 60, 55, 63, 48, 101, 72, 67, 48, 60, 102, 63, 50, 62, 57, 100 },
        { 0, 7, 13, 20, 27, 33, 40, 47, 53, 60, 67, 73, 80, 87, 93, 100 },
        { 90, 10, 90, 10, 60, 30, 60, 30, 101, 45, 45, 45, 45, 80, 20, 3 },
        { 25, 25, 50, 50, 75, 75, 100, 100, 2, 4, 6, 8, 101, 40, 40, 40 },
    };
    for (int t = 0; t < SeqPanel::numTracks; ++t)
        page.getTrack (t).setSteps (juce::Array<juce::uint8> (tracks[t], 16));

    const std::pair<int, int> values[] { { 56, 1 }, { 57, 20 }, { 58, 6 }, { 59, 4 }, { 66, 120 }, { 67, 6 } };
    for (const auto& [param, value] : values)
    {
        auto* control = page.controlFor (param);
        control->currentValue = -1;
        page.updateControl (control, value);
    }
}

// The page in a window at the size the editor gives it, shown and saved as a screenshot.
juce::Image showAndSave (juce::Component& page, const juce::String& fileName)
{
    page.addToDesktop (juce::ComponentPeer::windowHasTitleBar);
    page.setVisible (true);
    pumpMessages (300);
    EXPECT_NE (page.getPeer(), nullptr);

    const auto shot = page.createComponentSnapshot (page.getLocalBounds());
    saveScreenshot (shot, juce::File (VORLAN_ARTIFACT_DIR), fileName);
    page.removeFromDesktop();
    return shot;
}
} // namespace

TEST (SeqPanelScreenshot, FourTrackAndSingleTrackViews)
{
    FakePlatform platform;
    MidiCntrState state { platform };
    SeqPanel page (state);
    page.setSize (1607, 658);
    fillTracks (page);

    const auto four = showAndSave (page, "seq-four-track.png");
    EXPECT_NE (four.getPixelAt (130, 300), juce::Colour (0xff00002f));   // a track, not the page

    page.showSingleTrack (0);
    page.getTrack (0).noteDisplay = true;
    const auto single = showAndSave (page, "seq-single-track.png");
    EXPECT_TRUE (page.singleTrackView);

    // The selected track's thumbnail slot is an empty grey box; the others show their tracks.
    const juce::Colour emptySlot (0xff2e3236);
    EXPECT_NE (four.getPixelAt (225, 70), emptySlot);
    EXPECT_EQ (single.getPixelAt (225, 70), emptySlot);
    EXPECT_NE (single.getPixelAt (368, 70), emptySlot);
    EXPECT_NE (single.getPixelAt (500, 400), four.getPixelAt (500, 400));   // the enlarged track
}
