#include "core/VorlanAudioProcessor.h"
#include "tests/support/EditorOnDesktop.h"
#include "tests/support/FakePorts.h"
#include "tests/support/FakeSynth.h"
#include "tests/support/TestEnvironment.h"
#include "tests/support/WindowClick.h"
#include "window/VorlanAudioProcessorEditor.h"

#include <gtest/gtest.h>

// The progress overlay of a receive, in a window on the desktop: it takes the clicks meant for
// the bank page beneath, and after the window shrinks to its smallest it still covers it all with
// CANCEL in reach.
TEST (TransferWindow, TheOverlayTakesTheClicksAndFollowsAResize)
{
    FakePlatform platform;
    VorlanAudioProcessor processor { platform };
    auto& state = processor.controllerState;
    state.aboutShown = true;
    openFakePorts (state, platform, true);
    FakeSynth synth { platform.midi, "id1" };

    auto editor = showEditorOnDesktop (processor);
    ASSERT_NE (editor, nullptr);

    auto& main = *editor->getMainComp();
    main.handleCommand (CommandId::bankPage);
    pumpMessages (50);
    auto& list = *main.bankComp->programList;
    const auto row = main.getLocalPoint (&list, juce::Point<int> (list.getWidth() / 3, list.getHeight() / 2));

    // With no transfer, the click picks a program.
    ASSERT_TRUE (windowclick::isUnder (main, row, &list));
    windowclick::click (*editor, editor->getLocalPoint (&main, row));
    const int picked = state.currentProgram;
    ASSERT_NE (picked, 0);
    state.currentProgram = 0;

    main.startTransfer (0, 1);
    synth.pump (20);
    pumpMessages (50);
    auto* overlay = main.transfers->progressBar.get();
    ASSERT_NE (overlay, nullptr);
    EXPECT_TRUE (windowclick::isUnder (main, row, overlay));
    windowclick::click (*editor, editor->getLocalPoint (&main, row));
    EXPECT_EQ (state.currentProgram, 0);
    EXPECT_TRUE (state.transferBusy);

    editor->setSize (VorlanAudioProcessorEditor::minWidth, VorlanAudioProcessorEditor::minHeight);
    pumpMessages (50);
    ASSERT_EQ (main.transfers->progressBar.get(), overlay);
    EXPECT_EQ (overlay->getBounds(), main.getLocalBounds());

    auto& cancel = *overlay->cancelButton;
    const auto cancelAt = main.getLocalPoint (&cancel, cancel.getLocalBounds().getCentre());
    ASSERT_TRUE (main.getLocalBounds().contains (cancelAt));
    ASSERT_TRUE (windowclick::isUnder (main, cancelAt, &cancel));
    windowclick::click (*editor, editor->getLocalPoint (&main, cancelAt));
    EXPECT_EQ (main.transfers->progressBar, nullptr);
    EXPECT_FALSE (state.transferBusy);

    editor->removeFromDesktop();
}
