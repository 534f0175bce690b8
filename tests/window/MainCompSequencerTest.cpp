/*
 * Checks the sequencer page inside the main component. It covers switching to the page and back by
 * command and by its buttons, and the four-track and single-track layouts at two window sizes. It
 * also covers what the tracks and controls show after parameter events, edit-buffer changes and a
 * message parsed by a real processor. Button presses go as mouse events straight to the button,
 * followed by pumping the message loop. Layout is checked through bounds and by which component a
 * window point hits.
 */
#include "core/VorlanAudioProcessor.h"
#include "pages/SeqPanel.h"
#include "tests/support/MainCompFixture.h"
#include "tests/support/PumpUntil.h"
#include "tests/support/TestEnvironment.h"
#include "tests/support/WidgetTesting.h"
#include "tests/support/WindowClick.h"

using namespace widgettest;

namespace
{
struct SequencerPage : MainCompFixture
{
    SeqPanel& page() { return *main.seqPanel; }

    void click (StsBut& button)
    {
        // The press and release are sent straight to the button at (2, 2) inside it, so this
        // helper does not test what lies in front of the button.
        button.mouseDown (at (button, 2, 2));
        button.mouseUp (at (button, 2, 2));
        EXPECT_TRUE (pumpUntilChainDelivered (2));   // the button's change message and what it set off
    }
};
} // namespace

TEST_F (SequencerPage, CommandsSwitchBetweenTheEditorAndTheSequencerPage)
{
    EXPECT_FALSE (page().isVisible());

    main.handleCommand (CommandId::sequencerPage);
    EXPECT_TRUE (page().isVisible());
    EXPECT_EQ (page().getBounds(), main.pageArea());
    EXPECT_EQ (page().getTrack (1).getBounds(), juce::Rectangle<int> (123, 167, 522, 155));

    // At 964 x 516 the window's scale (0.6) would take the four tracks under the drawer: the view
    // is drawn at the page's height over the view's (383 / 656).
    main.setSize (964, 516);
    EXPECT_EQ (page().getBounds(), main.pageArea());
    EXPECT_EQ (page().getTrack (1).getBounds(), juce::Rectangle<int> (71, 97, 304, 90));
    // The lowest track must end within the page, which the window's own scale alone would not
    // give.
    EXPECT_LE (page().getTrack (3).getBottom(), page().getHeight());

    // The program button returns to the editor page and hides the sequencer page.
    click (*page().programButton);
    EXPECT_EQ (main.currentPage, PageId::editor);
    EXPECT_FALSE (page().isVisible());
}

TEST_F (SequencerPage, EditOpensOneTrackAndOkComesBackToAll)
{
    using windowclick::centreOf, windowclick::isUnder;
    main.handleCommand (CommandId::sequencerPage);
    // The editor panel shows as an inset on the sequencer page, and its centre is kept so it can
    // be checked again after the single-track view.
    const auto insetCentre = main.editorPanel->getBounds().getCentre();
    EXPECT_TRUE (isUnder (main, insetCentre, main.editorPanel.get()));

    // Step 14 of the enlarged track lies where the inset was.
    const auto step14 = [this] (int track)
    {
        const auto r = main.getLocalArea (&page(), page().getTrack (track).getBounds());
        // 27 / 32 of the width is the middle of step 14 of 16: (13 + 0.5) / 16 = 27 / 32.
        return juce::Point<int> (r.getX() + r.getWidth() * 27 / 32, r.getCentreY());
    };

    // The edit button of track 2 enlarges that track over the inset and hides the editor panel.
    windowclick::click (main, centreOf (main, *page().editButtons[2]));
    EXPECT_TRUE (page().singleTrackView);
    EXPECT_EQ (page().getTrack (2).getBounds(), juce::Rectangle<int> (88, 100, 976, 522));
    EXPECT_FALSE (main.editorPanel->isVisible());
    EXPECT_TRUE (isUnder (main, step14 (2), &page().getTrack (2)));

    // A thumbnail press switches to its track and leaves the editor page out of sight.
    windowclick::click (main, centreOf (main, page().getTrack (0)));
    EXPECT_EQ (page().selectedTrack, 0);
    EXPECT_FALSE (main.editorPanel->isVisible());
    EXPECT_TRUE (isUnder (main, step14 (0), &page().getTrack (0)));

    // OK brings back all four tracks, with track 0 at the top of the page, and the inset is again
    // under its old centre.
    windowclick::click (main, centreOf (main, *page().okButton));
    EXPECT_FALSE (page().singleTrackView);
    EXPECT_EQ (page().getTrack (0).getBounds(), juce::Rectangle<int> (123, 3, 522, 155));
    EXPECT_TRUE (page().isVisible());
    EXPECT_TRUE (isUnder (main, insetCentre, main.editorPanel.get()));
}

TEST_F (SequencerPage, TheBankPageOpensOverTheEditorPageAndLeavesFourTracksBehind)
{
    main.handleCommand (CommandId::sequencerPage);
    click (*page().editButtons[1]);
    ASSERT_TRUE (page().singleTrackView);

    // BANK from the single-track view shows the editor page with the bank page over it; a second
    // BANK closes the bank page, and the sequencer returns with all four tracks.
    main.handleCommand (CommandId::bankPage);
    EXPECT_EQ (main.currentPage, PageId::editor);
    EXPECT_TRUE (main.editorPanel->isVisible());
    EXPECT_FALSE (page().isVisible());

    main.handleCommand (CommandId::bankPage);
    main.handleCommand (CommandId::sequencerPage);
    EXPECT_FALSE (page().singleTrackView);
    EXPECT_EQ (page().getTrack (0).getBounds(), juce::Rectangle<int> (123, 3, 522, 155));
}

TEST_F (SequencerPage, ParameterEventsAndTheEditBufferShowOnThePage)
{
    post ({ MidiCntrEvent::makeParameterValue (165, 60), MidiCntrEvent::makeParameterValue (58, 3),
            MidiCntrEvent::makeParameterValue (66, 140), MidiCntrEvent::makeParameterValue (20, 9) });
    // Parameter 165 set to 60 shows as step 5 of track 2 with the note display on, and parameter
    // 66 shows as the tempo.
    EXPECT_EQ (page().getTrack (2).shownValue (5), 60);
    EXPECT_TRUE (page().getTrack (2).noteDisplay);
    EXPECT_EQ (page().tempoControl->valueText, "140 BPM");

    {
        const StateLock::ScopedLockType sl (state.stateLock);
        auto& buffer = state.hostProgramStore->editBuffer;
        // Bytes 128 to 191 hold 64 steps, 16 per track: step 0 of track 0 is byte 128 = 0, and
        // step 15 of track 3 is byte 191 = 63.
        for (int i = 128; i < 192; ++i)
            buffer.set (i, (juce::uint8) (i - 128));
        buffer.set (67, 0);
        buffer.set (56, 4);
    }
    // The event is posted after the lock is released, and the page reads the new buffer from it.
    post ({ MidiCntrEvent::editBufferChanged });
    EXPECT_EQ (page().getTrack (0).shownValue (0), 0);
    EXPECT_EQ (page().getTrack (3).shownValue (15), 63);
    EXPECT_EQ (page().clockDivideControl->valueText, "1/2n");
    EXPECT_EQ (page().destinationControls[0]->valueText, "Osc 4 Frequency");
    EXPECT_FALSE (page().getTrack (0).noteDisplay);
}

TEST (SequencerPageWithProcessor, AStepTheSynthReportsShowsOnItsTrack)
{
    FakePlatform platform;
    // A real processor with a fake platform parses the message, so the step reaches the page
    // through the controller state and its listener.
    VorlanAudioProcessor processor { platform };
    auto& state = processor.controllerState;
    MainComp main { &state };
    main.buildInterface();
    state.addListener (&main);

    const juce::uint8 message[] { 0xF0, 0x01, 0x20, 0x01, 0x08, 0x3F, 0x04, 0x00, 0xF7 };
    state.parseSysex (message, (int) sizeof (message));
    // Pumping delivers the state's pending messages before the main component handles its queued
    // events.
    pumpMessages (50);
    main.handleEventsNow();
    EXPECT_EQ (main.seqPanel->getTrack (3).shownValue (15), 4);
    // The listener is removed before the main component is destroyed, because the state outlives
    // it.
    state.removeListener (&main);
}
