/*
 * Saves screenshots of the plug-in window in several states as PNG files in VORLAN_ARTIFACT_DIR.
 * The test drives the main component directly, through commands, listener callbacks and calls, not
 * through clicks. It runs in one order: the about box first, since it shows on the first opening,
 * then each state is closed or ended before the next is shown.
 */
#include "core/VorlanAudioProcessor.h"
#include "tests/support/FakePlatform.h"
#include "tests/support/FakePorts.h"
#include "tests/support/TestEnvironment.h"
#include "window/VorlanAudioProcessorEditor.h"

#include <gtest/gtest.h>

namespace
{
void saveShot (juce::Component& window, const juce::String& name)
{
    // Lets pending repaints and queued updates land before the snapshot, so each shot shows the
    // state just set.
    pumpMessages (200);
    saveScreenshot (window.createComponentSnapshot (window.getLocalBounds()), juce::File (VORLAN_ARTIFACT_DIR),
                    name + ".png");
}
} // namespace

// The about box of the first opening, the bank page on a bank and on a category, the write dialog
// with its rename box, a transfer's progress and the longest message, as the window shows them, for
// a person to look at.
TEST (BankPagesScreenshots, AboutBankPageWriteDialogAndProgress)
{
    FakePlatform platform;
    VorlanAudioProcessor processor { platform };
    openFakePorts (processor.controllerState, platform, true);
    // The window size is set before the editor is created.
    processor.editorWidth = 1607;
    processor.editorHeight = 860;
    std::unique_ptr<juce::AudioProcessorEditor> editor (processor.createEditor());
    editor->addToDesktop (juce::ComponentPeer::windowHasTitleBar);
    editor->setVisible (true);
    auto& main = *dynamic_cast<VorlanAudioProcessorEditor&> (*editor).getMainComp();

    ASSERT_TRUE (main.aboutOpen);
    saveShot (*editor, "about-box");
    // Closes the about box, so that it does not cover the bank page in the next shots.
    main.showOverlay (OverlayId::about, false, 0);

    processor.controllerState.selectProgram (0, 12, false, false);
    main.handleCommand (CommandId::bankPage);
    ASSERT_TRUE (main.bankPageOpen);
    saveShot (*editor, "bank-page-bank");

    // Calls the listener as a click on category button 24 would; the list then shows that
    // category, which must have rows.
    main.bankComp->changeListenerCallback (main.bankComp->categoryButtons[24]);
    EXPECT_GT (main.bankComp->programList->rowCount, 0);
    saveShot (*editor, "bank-page-category");

    main.startTransfer (0, 1);
    main.transfers->showProgress (MidiCntrEvent::makeSlotReceived (1, 42));
    saveShot (*editor, "transfer-progress");
    // The transfer is ended here, so that its progress does not sit behind the message shot.
    main.transfers->finish();

    main.showMessage ("Not loaded: a bank file holds 128 programs, each followed by its name.");
    saveShot (*editor, "message-longest");
    // Acts as a press of OK, which dismisses the message before the write dialog is opened.
    main.changeListenerCallback (main.messageBox->okButton.get());

    main.handleCommand (CommandId::bankPage);
    main.handleCommand (CommandId::writeDialog);
    ASSERT_TRUE (main.writeDialogOpen);
    saveShot (*editor, "write-dialog");
    main.writeDialog->openRenameBox();
    saveShot (*editor, "write-dialog-rename");

    // The editor is taken off the desktop while it still exists; it is destroyed before the
    // processor, being declared after it.
    editor->removeFromDesktop();
}
