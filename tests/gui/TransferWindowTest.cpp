#include "core/VorlanAudioProcessor.h"
#include "tests/support/FakePorts.h"
#include "tests/support/FakeSynth.h"
#include "tests/support/TestEnvironment.h"
#include "window/VorlanAudioProcessorEditor.h"

#include <gtest/gtest.h>

namespace
{
// A left click as the window system delivers it: down and up through the window's peer at a point
// of the main component, then the message loop.
void clickThroughPeer (VorlanAudioProcessorEditor& editor, juce::Point<int> inMain)
{
    auto* peer = editor.getPeer();
    ASSERT_NE (peer, nullptr);
    const auto at = editor.getLocalPoint (editor.getMainComp(), inMain).toFloat();
    const auto time = juce::Time::currentTimeMillis();
    using Source = juce::MouseInputSource;
    peer->handleMouseEvent (Source::InputSourceType::mouse, at, juce::ModifierKeys::leftButtonModifier,
                            Source::defaultPressure, Source::defaultOrientation, time);
    peer->handleMouseEvent (Source::InputSourceType::mouse, at, juce::ModifierKeys(),
                            Source::defaultPressure, Source::defaultOrientation, time + 20);
    pumpMessages (50);
}

bool hits (juce::Component& main, juce::Point<int> at, juce::Component& expected)
{
    auto* hit = main.getComponentAt (at);
    return hit == &expected || expected.isParentOf (hit);
}
} // namespace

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

    auto editor = std::unique_ptr<VorlanAudioProcessorEditor> (
        dynamic_cast<VorlanAudioProcessorEditor*> (processor.createEditor()));
    ASSERT_NE (editor, nullptr);
    editor->addToDesktop (0);
    editor->setVisible (true);
    pumpMessages (100);

    auto& main = *editor->getMainComp();
    main.handleCommand (CommandId::bankPage);
    pumpMessages (50);
    auto& list = *main.bankComp->programList;
    const auto row = main.getLocalPoint (&list, juce::Point<int> (list.getWidth() / 3, list.getHeight() / 2));

    // With no transfer, the click picks a program.
    ASSERT_TRUE (hits (main, row, list));
    clickThroughPeer (*editor, row);
    const int picked = state.currentProgram;
    ASSERT_NE (picked, 0);
    state.currentProgram = 0;

    main.startTransfer (0, 1);
    synth.pump (20);
    pumpMessages (50);
    auto* overlay = main.transfers->progressBar.get();
    ASSERT_NE (overlay, nullptr);
    EXPECT_TRUE (hits (main, row, *overlay));
    clickThroughPeer (*editor, row);
    EXPECT_EQ (state.currentProgram, 0);
    EXPECT_TRUE (state.transferBusy);

    editor->setSize (VorlanAudioProcessorEditor::minWidth, VorlanAudioProcessorEditor::minHeight);
    pumpMessages (50);
    ASSERT_EQ (main.transfers->progressBar.get(), overlay);
    EXPECT_EQ (overlay->getBounds(), main.getLocalBounds());

    auto& cancel = *overlay->cancelButton;
    const auto cancelAt = main.getLocalPoint (&cancel, cancel.getLocalBounds().getCentre());
    ASSERT_TRUE (main.getLocalBounds().contains (cancelAt));
    ASSERT_TRUE (hits (main, cancelAt, cancel));
    clickThroughPeer (*editor, cancelAt);
    EXPECT_EQ (main.transfers->progressBar, nullptr);
    EXPECT_FALSE (state.transferBusy);

    editor->removeFromDesktop();
}
