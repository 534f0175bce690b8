/*
 * Tests the sequencer page by driving it the way its controls, menus and editor do, and checking
 * what reaches the host, what the controls show and where everything is laid out. The fixture
 * builds a fake platform, a processor on it, the page on the processor's controller state, and a
 * recording host that logs gestures and normalised values. Host traffic is queued, so each check
 * first pumps the message thread until the chain has been delivered, then takes the log.
 */
#include "core/VorlanAudioProcessor.h"
#include "model/ParDes.h"
#include "pages/SeqPanel.h"
#include "tests/support/FakePlatform.h"
#include "tests/support/PumpUntil.h"
#include "tests/support/RecordingListener.h"
#include "tests/support/TestEnvironment.h"
#include "tests/support/WidgetTesting.h"

#include <gtest/gtest.h>

using namespace widgettest;

namespace
{
// Members are built in declaration order: the processor needs the platform, the page needs the
// processor's controller state, and the host needs the processor, so reordering these fields would
// use unbuilt objects.
struct SeqPanelTest : ::testing::Test
{
    FakePlatform platform;
    VorlanAudioProcessor processor { platform };
    SeqPanel page { processor.controllerState };
    RecordingHost host { processor };

    // A control reports a reason with a proposed value, as it does before its change message.
    void report (StsCont& control, int reason, int proposed = 0)
    {
        // The page reads the reason and the proposed value back from the control inside its
        // callback, so both must be set before the call.
        control.changeReason = reason;
        control.newValue = proposed;
        page.changeListenerCallback (&control);
        EXPECT_TRUE (pumpUntilChainDelivered (2));   // the host queue's change message
    }

    // std::exchange empties the log, so each call returns only what was heard since the previous
    // one, joined with " | ".
    juce::String heard() { return std::exchange (host.log, {}).joinIntoString (" | "); }
};
} // namespace

TEST_F (SeqPanelTest, ControlsTurnTheirReasonsIntoHostGesturesAndValues)
{
    // The cases run in order on shared controls, so a row's text can carry over from the row
    // before, as "64nt" does into the gesture end.
    struct Case { int paramId, reason, proposed; const char* heard; const char* text; };
    // The expected values fit these ranges: 6 of 12 gives 0.5 and 40 is held to 12, giving 1.0;
    // tempo 125 of 250 gives 0.5, while 10 is held up to 30 BPM, which is 0.12; 20 of 76 gives
    // 0.2632. A toggle click begins and sets without ending, and a popup request sends nothing.
    const Case cases[] = {
        { 67, StsReason::gestureBegin, 0, "begin 67", "" },
        { 67, StsReason::valueDragged, 6, "value 67 0.5000", "16n" },
        { 67, StsReason::valueDragged, 40, "value 67 1.0000", "64nt" },     // held to the range
        { 67, StsReason::gestureEnd, 0, "end 67", "64nt" },
        { 66, StsReason::wheelStep, 125, "begin 66 | value 66 0.5000 | end 66", "125 BPM" },
        { 66, StsReason::wheelStep, 10, "begin 66 | value 66 0.1200 | end 66", "30 BPM" },
        { 57, StsReason::toggleClicked, 20, "begin 57 | value 57 0.2632", "Filter Frequency" },
        { 57, StsReason::gestureEnd, 0, "end 57", "Filter Frequency" },
        { 58, StsReason::popupRequest, 9, "", "" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.paramId) + " reason " + juce::String (c.reason));
        auto& control = *page.controlFor (c.paramId);
        report (control, c.reason, c.proposed);
        EXPECT_EQ (heard(), c.heard);
        EXPECT_EQ (control.valueText, c.text);
    }
}

TEST_F (SeqPanelTest, ValueMenuChoiceSendsAndADismissalSendsNothing)
{
    auto& clockDivide = *page.clockDivideControl;
    // A choice of -1 stands for a dismissed menu and must send no gesture at all.
    page.applyValueMenuChoice (clockDivide, -1);
    ASSERT_TRUE (pumpUntilChainDelivered (2));
    EXPECT_EQ (heard(), "");

    // Choice 3 sends 3 of 12, so 0.25, and the edit buffer keeps the raw 3.
    page.applyValueMenuChoice (clockDivide, 3);
    ASSERT_TRUE (pumpUntilChainDelivered (2));
    EXPECT_EQ (heard(), "begin 67 | value 67 0.2500 | end 67");
    EXPECT_EQ (clockDivide.valueText, "8n1/2s");
    EXPECT_EQ (processor.controllerState.hostProgramStore->editBuffer[67], 3);
}

TEST_F (SeqPanelTest, DestinationsOneToThreeShowNotes)
{
    // What the track shows is read from its picture: its values as notes or as numbers.
    auto& track = page.getTrack (2);
    track.setSteps ({ 60, 64, 67, 72 });
    const auto picture = [&track]
    {
        // The track is painted into an RGB image so that its content can be compared pixel by
        // pixel.
        juce::Image image (juce::Image::RGB, track.getWidth(), track.getHeight(), true, juce::SoftwareImageType());
        juce::Graphics g (image);
        track.paint (g);
        return image;
    };
    const auto samePicture = [] (const juce::Image& a, const juce::Image& b)
    {
        for (int y = 0; y < a.getHeight(); ++y)
            for (int x = 0; x < a.getWidth(); ++x)
                if (a.getPixelAt (x, y) != b.getPixelAt (x, y))
                    return false;
        return true;
    };
    // This first picture is the baseline for a track showing numbers.
    const auto numbers = picture();

    // Destinations 1 to 3 show notes; 0, 4 and 20 show numbers.
    const std::pair<int, bool> cases[] { { 3, true }, { 4, false }, { 1, true }, { 0, false }, { 20, false } };
    for (const auto& [value, notes] : cases)
    {
        // The main component passes another page's control of the parameter; the page follows it.
        StsCont editorControl;
        editorControl.setup (58, "Seq 3 Destination", 0, 75, StsContType::valueBox, 0, 77);
        // The page updates its own destination control for the third track and writes the value
        // back into the control it was given, as the checks below expect.
        page.updateControl (&editorControl, value);
        EXPECT_EQ (samePicture (picture(), numbers), ! notes) << value;
        EXPECT_EQ (page.destinationControls[2]->valueText, ParDes::getSeqDestinationText (value));
        EXPECT_EQ (editorControl.currentValue, value);
    }

    EXPECT_TRUE (samePicture (picture(), numbers));
    page.updateControl (nullptr, 3);
}

TEST_F (SeqPanelTest, SingleTrackViewAndBack)
{
    ChangeLog log (page, [this] { return juce::String (page.reason) + " " + juce::String (page.reasonTrack); });

    // Index 3 is the fourth track; the other three shrink to thumbnails at x 220, 363 and 506.
    page.showSingleTrack (3);
    EXPECT_TRUE (page.singleTrackView);
    EXPECT_EQ (page.selectedTrack, 3);
    EXPECT_EQ (page.getTrack (3).getBounds(), juce::Rectangle<int> (88, 100, 976, 522));
    EXPECT_EQ (page.getTrack (3).viewMode, SeqViewMode::editSingle);
    for (int t = 0; t < 3; ++t)
    {
        EXPECT_EQ (page.getTrack (t).getBounds(), juce::Rectangle<int> (220 + 143 * t, 20, 136, 60));
        EXPECT_EQ (page.getTrack (t).viewMode, SeqViewMode::thumbnail);
    }
    EXPECT_EQ (page.tempoControl->getPosition(), juce::Point<int> (900, 17));
    EXPECT_EQ (page.clockDivideControl->getPosition(), juce::Point<int> (820, 36));
    EXPECT_EQ (page.destinationControls[3]->getPosition(), juce::Point<int> (97, 38));
    EXPECT_FALSE (page.destinationControls[0]->isVisible());
    EXPECT_FALSE (page.programButton->isVisible());
    EXPECT_FALSE (page.editButtons[0]->isVisible());
    EXPECT_TRUE (page.okButton->isVisible());
    EXPECT_EQ (page.okButton->getBounds(), juce::Rectangle<int> (980, 46, 72, 26));

    // OK reports reason 500 with track 0 and returns to the all-tracks view; it is only a view
    // change, so the host hears nothing.
    page.changeListenerCallback (page.okButton.get());
    EXPECT_EQ (log.take(), juce::StringArray ({ "500 0" }));
    EXPECT_FALSE (page.singleTrackView);
    for (int t = 0; t < 4; ++t)
    {
        EXPECT_EQ (page.getTrack (t).viewMode, SeqViewMode::editAll);
        // In the all-tracks view the tracks stack at y 3, 167, 333 and 498, each 155 high.
        EXPECT_EQ (page.getTrack (t).getBounds(), juce::Rectangle<int> (123, std::array<int, 4> { 3, 167, 333, 498 }[(size_t) t], 522, 155));
    }
    EXPECT_EQ (page.destinationControls[0]->getPosition(), juce::Point<int> (14, 54));
    EXPECT_TRUE (page.destinationControls[0]->isVisible());
    EXPECT_EQ (page.tempoControl->getPosition(), juce::Point<int> (785, 53));
    EXPECT_TRUE (page.programButton->isVisible());
    EXPECT_FALSE (page.okButton->isVisible());
    EXPECT_TRUE (host.log.isEmpty());
}

TEST_F (SeqPanelTest, LayoutFollowsTheScaleInBothViews)
{
    // Bounds are scaled and then truncated: tempo at 785, 53 becomes 470.9, 31.8, giving 470, 31.
    const auto s = 964.0f / 1607.0f;
    page.layoutAllTracks (s);
    EXPECT_EQ (page.getTrack (1).getBounds(), juce::Rectangle<int> (73, 100, 313, 92));
    EXPECT_EQ (page.tempoControl->getBounds(), juce::Rectangle<int> (470, 31, 38, 38));
    EXPECT_FLOAT_EQ (page.tempoControl->scale, s);
    EXPECT_EQ (page.programButton->getBounds(), juce::Rectangle<int> (645, 7, 65, 17));
    EXPECT_FLOAT_EQ (page.programButton->fontHeight, 15.0f * s);

    page.showSingleTrack (0);
    EXPECT_EQ (page.getTrack (0).getBounds(), juce::Rectangle<int> (52, 59, 585, 313));
    EXPECT_EQ (page.drawModeButton->getBounds(), juce::Rectangle<int> (587, 7, 43, 15));
}

TEST_F (SeqPanelTest, DrawModeMenuSetsEveryTrackFromTheFirst)
{
    const auto ticks = [this]
    {
        juce::String result;
        const auto menu = page.buildDrawModeMenu();
        for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
            if (! it.getItem().isSeparator)
                result << it.getItem().text << (it.getItem().isTicked ? "* " : " ");
        return result.trim();
    };

    EXPECT_EQ (ticks(), "Sliders* Pen Quantize");
    page.applyDrawModeChoice (2);
    EXPECT_EQ (ticks(), "Sliders Pen* Quantize");

    page.getTrack (2).quantize = true;
    // Choice 3 toggles quantize from the first track's setting, so two presses leave it off; the
    // flag set by hand on track 2 does not count.
    page.applyDrawModeChoice (3);
    page.applyDrawModeChoice (3);
    EXPECT_EQ (ticks(), "Sliders Pen* Quantize");
    // Choice 0 leaves every track matching the first: pen, with no quantize.
    page.applyDrawModeChoice (0);
    for (int t = 0; t < 4; ++t)
    {
        EXPECT_FALSE (page.getTrack (t).quantize);
        EXPECT_EQ (page.getTrack (t).drawMode, SeqDrawMode::pen);
    }
}
