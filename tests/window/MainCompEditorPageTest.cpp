/*
 * Tests the main component's editor page and its overlay, flashPanel, which shows one control
 * group alone. Each panel holds its own paramControls, and edits reaching the edit buffer show in
 * both; while the overlay is open, the page's matching control stops repainting live and only
 * marks a repaint as pending. The overlay opens from a panel's change callback or from a
 * ctrl-click on the panel's background, and it closes on a veil click, on the sequencer button, or
 * when another page opens. Scaling is checked too: the page scales with the window width, and on
 * the sequencer page it sits inset and always on top, with the drawer and the write dialog still
 * in front of it.
 */
#include "tests/support/MainCompFixture.h"
#include "tests/support/WindowClick.h"

namespace
{
using MainCompEditorPage = MainCompFixture;

StsCont& pageControl (MainComp& main, int index) { return *main.editorPanel->paramControls[index]; }
StsCont& overlayControl (MainComp& main, int index) { return *main.flashPanel->paramControls[index]; }

// A point of the window where a panel's own background, not one of its controls, takes the click.
juce::Point<int> backgroundOf (MainComp& main, juce::Component& panel)
{
    // Scans the panel's area on a 3-pixel grid starting 2 pixels in and returns the first point
    // whose hit test lands on the panel itself rather than a child; if there is none, the test is
    // marked failed and (0, 0) is returned.
    const auto area = main.getLocalArea (&panel, panel.getLocalBounds());
    for (int y = area.getY() + 2; y < area.getBottom(); y += 3)
        for (int x = area.getX() + 2; x < area.getRight(); x += 3)
            if (main.getComponentAt (x, y) == &panel)
                return { x, y };
    ADD_FAILURE() << "no background";
    return {};
}
} // namespace

TEST_F (MainCompEditorPage, FillsThePageAreaAndFollowsTheEditBuffer)
{
    EXPECT_TRUE (main.editorPanel->isVisible());
    EXPECT_EQ (main.editorPanel->getBounds(), main.pageArea());
    EXPECT_EQ (main.editorPanel->scale, 1.0f);
    EXPECT_FALSE (main.flashPanel->isVisible());

    const juce::uint8 record[] { 7 };
    // Stores the one-byte record, and handleEventsNow delivers the change; the checks show it
    // lands in control 0 of both panels.
    state.storeProgramData (false, 0, 0, record, 1);
    main.handleEventsNow();
    EXPECT_EQ (pageControl (main, 0).currentValue, 7);
    EXPECT_EQ (overlayControl (main, 0).currentValue, 7);

    // The checks below show which control and value this event sets; the envelope must also follow
    // edit-buffer byte 26.
    post ({ 0x10001065 });
    EXPECT_EQ (pageControl (main, 16).currentValue, 101);
    EXPECT_EQ (overlayControl (main, 16).currentValue, 101);
    EXPECT_EQ (main.editorPanel->controlSet.envelopes[0]->attack, (float) state.hostProgramStore->editBuffer[26]);

    main.setSize (800, 500);
    // The scale is the window width over the 1607-pixel design width: 800 / 1607.
    EXPECT_EQ (main.editorPanel->scale, 800.0f / 1607.0f);
    EXPECT_EQ (main.editorPanel->getBounds(), main.pageArea());
}

TEST_F (MainCompEditorPage, ACtrlClickOnAPanelShowsItAloneAndTheVeilClosesIt)
{
    main.setSize (800, 500);
    auto& lfo = main.editorPanel->controlSet.panel (PanelTables::lfo);
    main.changeListenerCallback (&lfo);
    EXPECT_TRUE (main.flashPanel->isVisible());
    // The group is centred in the 800 by 313 overlay: 116 + 568 / 2 = 400 and 79 + 154 / 2 = 156.
    EXPECT_EQ (main.flashPanel->getBounds(), juce::Rectangle<int> (0, 28, 800, 313));
    EXPECT_EQ (main.flashPanel->shownGroup->getBounds(), juce::Rectangle<int> (116, 79, 568, 154));
    // Page control 40, behind the overlay, stops repainting live.
    EXPECT_FALSE (pageControl (main, 40).liveRepaint);

    // The update reaches the overlay's control 40 at once, while the covered page control only
    // records a pending repaint.
    post ({ 0x10002863 });
    EXPECT_EQ (overlayControl (main, 40).currentValue, 99);
    EXPECT_TRUE (pageControl (main, 40).repaintPending);

    // The overlay's own change is the veil click; closing the overlay restores live repainting and
    // clears the pending flag.
    main.changeListenerCallback (main.flashPanel.get());
    EXPECT_FALSE (main.flashPanel->isVisible());
    EXPECT_TRUE (pageControl (main, 40).liveRepaint);
    EXPECT_FALSE (pageControl (main, 40).repaintPending);
}

TEST_F (MainCompEditorPage, TheOverlaysSequencerButtonClosesItAndShowsTheSequencerPage)
{
    main.changeListenerCallback (&main.editorPanel->controlSet.panel (PanelTables::seq));
    ASSERT_TRUE (main.flashPanel->isVisible());
    // The seq button inside the overlay's copy of the panel both closes the overlay and switches
    // the page.
    main.changeListenerCallback (main.flashPanel->controlSet.panel (PanelTables::seq).seqButton.get());
    EXPECT_FALSE (main.flashPanel->isVisible());
    EXPECT_TRUE (pageControl (main, 56).liveRepaint);
    EXPECT_EQ (main.currentPage, PageId::sequencer);

    // The four-track view shows the editor page reduced inside the sequencer page.
    EXPECT_EQ (main.editorPanel->getBounds(), juce::Rectangle<int> (680, 228, 890, 400));
    EXPECT_EQ (main.editorPanel->scale, EditorPanel::insetFactor);
    EXPECT_TRUE (main.editorPanel->isVisible());
    EXPECT_TRUE (main.editorPanel->isAlwaysOnTop());

    // Returning to the editor page restores full size, scale 1 and normal stacking.
    main.handleCommand (PageId::editor);
    EXPECT_EQ (main.editorPanel->getBounds(), main.pageArea());
    EXPECT_EQ (main.editorPanel->scale, 1.0f);
    EXPECT_FALSE (main.editorPanel->isAlwaysOnTop());
}

TEST_F (MainCompEditorPage, TheDrawerAndTheWriteDialogStayInFrontOfTheInset)
{
    main.handleCommand (PageId::sequencer);
    ASSERT_TRUE (main.editorPanel->isAlwaysOnTop());
    main.showOverlay (OverlayId::writeDialog, true, 0);
    ASSERT_NE (main.writeDialog, nullptr);
    main.setSize (1200, 642);

    // A higher child index is painted later, so both the drawer and the dialog stay in front of
    // the always-on-top inset after the resize.
    const auto inset = main.getIndexOfChildComponent (main.editorPanel.get());
    EXPECT_GT (main.getIndexOfChildComponent (main.keyboardDrawer.get()), inset);
    EXPECT_GT (main.getIndexOfChildComponent (main.writeDialog.get()), inset);
}

TEST_F (MainCompEditorPage, TheGroupFocusFollowsAResizeAndClosesWhenAnotherPageOpens)
{
    auto& lfo = main.editorPanel->controlSet.panel (PanelTables::lfo);
    // A ctrl-click on a spot where the panel itself takes the click opens the overlay, as a real
    // click would.
    const auto openOnLfo = [&] { windowclick::click (main, backgroundOf (main, lfo), widgettest::ctrl); };

    openOnLfo();
    ASSERT_TRUE (main.flashPanel->isVisible());
    main.setSize (800, 500);
    EXPECT_EQ (main.flashPanel->getBounds(), juce::Rectangle<int> (0, 28, 800, 313));
    EXPECT_EQ (main.flashPanel->shownGroup->getBounds(), juce::Rectangle<int> (116, 79, 568, 154));
    const auto shownCentre = main.getLocalArea (main.flashPanel.get(), main.flashPanel->shownGroup->getBounds()).getCentre();
    EXPECT_TRUE (windowclick::isUnder (main, shownCentre, main.flashPanel->shownGroup));
    // Back at the design size, the overlay fills the page area again.
    main.setSize (1607, 860);
    EXPECT_EQ (main.flashPanel->getBounds(), main.pageArea());

    // BANK, then the bank page's OK: the editor page's controls are live at once, no veil is left.
    windowclick::click (main, windowclick::centreOf (main, *main.appBar->bankButton));
    // Opening the bank page closes the overlay; after OK, a click on the panel's background
    // reaches the panel, so no veil is left over it.
    EXPECT_FALSE (main.flashPanel->isVisible());
    windowclick::click (main, windowclick::centreOf (main, *main.bankComp->okButton));
    EXPECT_FALSE (main.bankPageOpen);
    EXPECT_TRUE (pageControl (main, 40).liveRepaint);
    EXPECT_TRUE (windowclick::isUnder (main, backgroundOf (main, lfo), &lfo));

    openOnLfo();
    ASSERT_TRUE (main.flashPanel->isVisible());
    // Opening the MIDI page also closes the overlay and restores live repainting.
    windowclick::click (main, windowclick::centreOf (main, *main.appBar->midiButton));
    EXPECT_TRUE (main.midiPageOpen);
    EXPECT_FALSE (main.flashPanel->isVisible());
    EXPECT_TRUE (pageControl (main, 40).liveRepaint);
}
