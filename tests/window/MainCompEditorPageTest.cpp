#include "tests/support/MainCompFixture.h"

namespace
{
using MainCompEditorPage = MainCompFixture;

StsCont& pageControl (MainComp& main, int index) { return *main.editorPanel->paramControls[index]; }
StsCont& overlayControl (MainComp& main, int index) { return *main.flashPanel->paramControls[index]; }
} // namespace

TEST_F (MainCompEditorPage, FillsThePageAreaAndFollowsTheEditBuffer)
{
    EXPECT_TRUE (main.editorPanel->isVisible());
    EXPECT_EQ (main.editorPanel->getBounds(), main.pageArea());
    EXPECT_EQ (main.editorPanel->scale, 1.0f);
    EXPECT_FALSE (main.flashPanel->isVisible());

    const juce::uint8 record[] { 7 };
    state.storeProgramData (false, 0, 0, record, 1);
    main.handleEventsNow();
    EXPECT_EQ (pageControl (main, 0).currentValue, 7);
    EXPECT_EQ (overlayControl (main, 0).currentValue, 7);

    post ({ 0x10001065 });
    EXPECT_EQ (pageControl (main, 16).currentValue, 101);
    EXPECT_EQ (overlayControl (main, 16).currentValue, 101);
    EXPECT_EQ (main.editorPanel->controlSet.envelopes[0]->attack, (float) state.hostProgramStore->editBuffer[26]);

    main.setSize (800, 500);
    EXPECT_EQ (main.editorPanel->scale, 800.0f / 1607.0f);
    EXPECT_EQ (main.editorPanel->getBounds(), main.pageArea());
}

TEST_F (MainCompEditorPage, ACtrlClickOnAPanelShowsItAloneAndTheVeilClosesIt)
{
    main.setSize (800, 500);
    auto& lfo = main.editorPanel->controlSet.panel (PanelTables::lfo);
    main.changeListenerCallback (&lfo);
    EXPECT_TRUE (main.flashPanel->isVisible());
    EXPECT_EQ (main.flashPanel->getBounds(), juce::Rectangle<int> (0, 28, 800, 313));
    EXPECT_EQ (main.flashPanel->shownGroup->getBounds(), juce::Rectangle<int> (116, 79, 568, 154));
    EXPECT_FALSE (pageControl (main, 40).liveRepaint);

    post ({ 0x10002863 });
    EXPECT_EQ (overlayControl (main, 40).currentValue, 99);
    EXPECT_TRUE (pageControl (main, 40).repaintPending);

    main.changeListenerCallback (main.flashPanel.get());
    EXPECT_FALSE (main.flashPanel->isVisible());
    EXPECT_TRUE (pageControl (main, 40).liveRepaint);
    EXPECT_FALSE (pageControl (main, 40).repaintPending);
}

TEST_F (MainCompEditorPage, TheOverlaysSequencerButtonClosesItAndShowsTheSequencerPage)
{
    main.changeListenerCallback (&main.editorPanel->controlSet.panel (PanelTables::seq));
    ASSERT_TRUE (main.flashPanel->isVisible());
    main.changeListenerCallback (main.flashPanel->controlSet.panel (PanelTables::seq).seqButton.get());
    EXPECT_FALSE (main.flashPanel->isVisible());
    EXPECT_TRUE (pageControl (main, 56).liveRepaint);
    EXPECT_EQ (main.currentPage, PageId::sequencer);

    // The four-track view shows the editor page reduced inside the sequencer page.
    EXPECT_EQ (main.editorPanel->getBounds(), juce::Rectangle<int> (680, 228, 890, 400));
    EXPECT_EQ (main.editorPanel->scale, EditorPanel::insetFactor);
    EXPECT_TRUE (main.editorPanel->isVisible());
    EXPECT_TRUE (main.editorPanel->isAlwaysOnTop());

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

    const auto inset = main.getIndexOfChildComponent (main.editorPanel.get());
    EXPECT_GT (main.getIndexOfChildComponent (main.keyboardDrawer.get()), inset);
    EXPECT_GT (main.getIndexOfChildComponent (main.writeDialog.get()), inset);
}
