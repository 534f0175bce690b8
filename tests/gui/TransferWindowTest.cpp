#include "core/BankTransmitter.h"
#include "core/VorlanAudioProcessor.h"
#include "tests/support/EditorOnDesktop.h"
#include "tests/support/FakePorts.h"
#include "tests/support/FakeSynth.h"
#include "tests/support/PumpUntil.h"
#include "tests/support/TestEnvironment.h"
#include "tests/support/WindowClick.h"
#include "window/VorlanAudioProcessorEditor.h"

#include <gtest/gtest.h>

#include <atomic>

namespace
{
// A processor whose ports reach a fake synthesizer, its about box already seen.
struct SynthOnPorts
{
    SynthOnPorts()
    {
        state.aboutShown = true;
        openFakePorts (state, platform, true);
    }

    FakePlatform platform;
    VorlanAudioProcessor processor { platform };
    MidiCntrState& state = processor.controllerState;
    FakeSynth synth { platform.midi, "id1" };
};

// Opens the bank page; the point of a program row in the main component, where a user clicks to pick one.
juce::Point<int> openBankPageAtARow (MainComp& main)
{
    main.handleCommand (CommandId::bankPage);
    auto& list = *main.bankComp->programList;
    EXPECT_TRUE (pumpUntil ([&] { return list.isShowing(); }, "the bank page's list to show"));
    return main.getLocalPoint (&list, juce::Point<int> (list.getWidth() / 3, list.getHeight() / 2));
}
} // namespace

// The progress overlay of a receive, in a window on the desktop: it takes the clicks meant for
// the bank page beneath, and after the window shrinks to its smallest it still covers it all with
// CANCEL in reach.
TEST (TransferWindow, TheOverlayTakesTheClicksAndFollowsAResize)
{
    SynthOnPorts setup;
    auto& [platform, processor, state, synth] = setup;

    auto editor = showEditorOnDesktop (processor);
    ASSERT_NE (editor, nullptr);

    auto& main = *editor->getMainComp();
    const auto row = openBankPageAtARow (main);
    auto& list = *main.bankComp->programList;

    // With no transfer, the click picks a program.
    ASSERT_TRUE (windowclick::isUnder (main, row, &list));
    windowclick::click (*editor, editor->getLocalPoint (&main, row));
    const int picked = state.currentProgram;
    ASSERT_NE (picked, 0);
    state.currentProgram = 0;

    main.startTransfer (0, 1);
    synth.pump (20);
    ASSERT_TRUE (pumpUntil ([&] { return main.transfers->progressBar != nullptr; }, "the progress overlay"));
    auto* overlay = main.transfers->progressBar.get();
    EXPECT_TRUE (windowclick::isUnder (main, row, overlay));
    windowclick::click (*editor, editor->getLocalPoint (&main, row));
    EXPECT_EQ (state.currentProgram, 0);
    EXPECT_TRUE (state.transferBusy);

    editor->setSize (VorlanAudioProcessorEditor::minWidth, VorlanAudioProcessorEditor::minHeight);
    EXPECT_TRUE (pumpUntil ([&] { return main.getWidth() == VorlanAudioProcessorEditor::minWidth; }, "the smaller layout"));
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

// A receive goes on while no window is open. The next window shows it as if it had started it:
// the overlay at the slot stored last, then the rest of the bank, or CANCEL clicked by the user.
TEST (TransferWindow, AWindowOpenedDuringAReceiveShowsItToItsEndOrCancelsIt)
{
    SynthOnPorts setup;
    auto& [platform, processor, state, synth] = setup;
    const auto overlayOf = [] (VorlanAudioProcessorEditor& e) { return e.getMainComp()->transfers->progressBar.get(); };

    auto editor = showEditorOnDesktop (processor);
    synth.pump();   // the window's own request for the global values
    editor->getMainComp()->startTransfer (0, 2);
    synth.pump (50);
    editor.reset();
    synth.pump (10);

    editor = showEditorOnDesktop (processor);
    auto* overlay = overlayOf (*editor);
    ASSERT_NE (overlay, nullptr);
    EXPECT_EQ (overlay->label->getText(), "C:60");
    EXPECT_TRUE (overlay->isCurrentlyModal());
    EXPECT_TRUE (state.transferBusy);

    synth.pump();
    EXPECT_TRUE (pumpUntil ([&] { return overlayOf (*editor) == nullptr; }, "the window's next polls to end the receive"));
    EXPECT_EQ (editor->getMainComp()->messageBox, nullptr);
    for (int slot = 0; slot < 128; ++slot)
    {
        const auto& program = synth.programs[2][(size_t) slot];
        const auto& name = synth.names[2][(size_t) slot];
        const auto stored = state.programBanks[2]->getProgram (slot);
        ASSERT_TRUE (std::equal (program.begin(), program.end(), stored.begin())) << slot;
        ASSERT_TRUE (std::equal (name.begin(), name.end(), stored.begin() + 192)) << slot;
    }

    // A receive left waiting on a reply still to come: the next window's CANCEL stops it, and the
    // reply, when it comes, changes nothing.
    editor->getMainComp()->startTransfer (0, 1);
    synth.pump (20);
    editor.reset();
    const auto editBefore = state.hostProgramStore->editBuffer;
    const auto slot20Before = state.programBanks[1]->getProgram (20);

    editor = showEditorOnDesktop (processor);
    auto& main = *editor->getMainComp();
    overlay = overlayOf (*editor);
    ASSERT_NE (overlay, nullptr);
    EXPECT_EQ (overlay->label->getText(), "B:20");

    auto& cancel = *overlay->cancelButton;
    const auto cancelAt = main.getLocalPoint (&cancel, cancel.getLocalBounds().getCentre());
    ASSERT_TRUE (windowclick::isUnder (main, cancelAt, &cancel));
    windowclick::click (*editor, editor->getLocalPoint (&main, cancelAt));
    EXPECT_EQ (overlayOf (*editor), nullptr);
    EXPECT_FALSE (state.transferBusy);

    EXPECT_EQ (synth.pump(), 2);   // the reply, and the one to the window's request
    pumpMessages (50);             // the reply changes nothing
    EXPECT_EQ (state.programBanks[1]->getProgram (20), slot20Before);
    EXPECT_EQ (state.hostProgramStore->editBuffer, editBefore);
    EXPECT_EQ (state.currentBank, 0);
    EXPECT_EQ (state.currentProgram, 0);

    editor->removeFromDesktop();
}

// A question comes over a receive's overlay, and the host takes the window off the screen and puts
// it back (hidden and shown; its native window made again), or the window was opened while the
// receive ran. The question stays in front and its OK closes it; then CANCEL stops the receive.
TEST (TransferWindow, AQuestionOverAReceiveClosesByItsOkWhateverTheHostDidWithTheWindow)
{
    using Editor = VorlanAudioProcessorEditor;
    struct Case
    {
        const char* name;
        void (*hide) (Editor&);
        void (*show) (Editor&);
        bool askedWhileHidden;
        bool windowOpenedDuringTheReceive;
    };
    const auto stay = [] (Editor&) {};
    const auto hide = [] (Editor& e) { e.setVisible (false); };
    const auto show = [] (Editor& e) { e.setVisible (true); };
    const Case cases[] {
        { "nothing", stay, stay, false, false },
        { "hidden and shown", hide, show, false, false },
        { "hidden, asked, shown", hide, show, true, false },
        { "taken off and put back", [] (Editor& e) { e.removeFromDesktop(); }, [] (Editor& e) { e.addToDesktop (0); },
          false, false },
        { "native window made again", stay, [] (Editor& e) { e.addToDesktop (juce::ComponentPeer::windowHasTitleBar); },
          false, false },
        { "opened during the receive", stay, stay, false, true },
        { "opened during the receive, hidden and shown", hide, show, false, true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        SynthOnPorts setup;
        auto& [platform, processor, state, synth] = setup;

        auto editor = showEditorOnDesktop (processor);
        editor->getMainComp()->startTransfer (0, 1);
        synth.pump (20);
        if (c.windowOpenedDuringTheReceive)
        {
            editor.reset();
            editor = showEditorOnDesktop (processor);
        }
        auto& main = *editor->getMainComp();
        ASSERT_NE (main.transfers->progressBar, nullptr);

        bool agreed = false;
        const auto ask = [&] { main.askQuestion ("Replace x.syx?", [&agreed] { agreed = true; }); };
        if (! c.askedWhileHidden)
            ask();
        c.hide (*editor);
        pumpMessages (50);
        if (c.askedWhileHidden)
            ask();
        c.show (*editor);
        pumpMessages (100);
        ASSERT_TRUE (pumpUntil ([&] { return main.messageBox != nullptr && main.messageBox->okButton->isShowing(); },
                                "the question's OK to show"));

        auto& ok = *main.messageBox->okButton;
        ASSERT_TRUE (windowclick::isUnder (*editor, windowclick::centreOf (*editor, ok), &ok));
        windowclick::click (*editor, windowclick::centreOf (*editor, ok));
        ASSERT_EQ (main.messageBox, nullptr);
        EXPECT_TRUE (agreed);

        auto& cancel = *main.transfers->progressBar->cancelButton;
        ASSERT_TRUE (windowclick::isUnder (*editor, windowclick::centreOf (*editor, cancel), &cancel));
        windowclick::click (*editor, windowclick::centreOf (*editor, cancel));
        EXPECT_EQ (main.transfers->progressBar, nullptr);
        EXPECT_FALSE (state.transferBusy);

        editor->removeFromDesktop();
    }
}

// Request 0B brings no reply that could end it: closing its window stops it, so the next window
// opens with no overlay over its pages and the user's click on the bank page picks a program.
TEST (TransferWindow, RequestZeroBStopsWithItsWindow)
{
    for (int op : { 3, 10 })
    {
        SCOPED_TRACE (op);
        SynthOnPorts setup;
        auto& [platform, processor, state, synth] = setup;

        auto editor = showEditorOnDesktop (processor);
        synth.pump();   // the window's own request for the global values
        editor->getMainComp()->startTransfer (op, 2);
        EXPECT_EQ (synth.pump(), 0);
        EXPECT_EQ (synth.requests.back(), (FakeSynth::Bytes { 0xF0, 0x01, 0x20, 0x01, 0x0B, 0x00, 0xF7 }));
        EXPECT_TRUE (state.transferBusy);

        editor.reset();
        EXPECT_FALSE (state.transferBusy);
        EXPECT_FALSE (state.transferToBanks);
        EXPECT_EQ (state.transferOp, -1);

        editor = showEditorOnDesktop (processor);
        auto& main = *editor->getMainComp();
        const auto row = openBankPageAtARow (main);
        EXPECT_TRUE (windowclick::isUnder (main, row, main.bankComp->programList.get()));
        windowclick::click (*editor, editor->getLocalPoint (&main, row));
        EXPECT_NE (state.currentProgram, 0);
        EXPECT_TRUE (main.transfers->progressBar == nullptr);

        editor->removeFromDesktop();
    }
}

// CANCEL clicked in the window during a transmit whose output sends through the system's timed
// sender on the fake clock: nothing reaches the device after the click.
TEST (TransferWindow, CancelClickedDuringATransmitSendsNothingMore)
{
    std::atomic<int> dumpsTaken { 0 };   // outlives every output
    FakePlatform platform;
    platform.midi.addDevices (1);
    platform.midi.timedSenders = true;
    platform.midi.senderClock = [&platform] { return platform.millisecondCounterHiRes(); };
    platform.midi.onTimedSend = [&dumpsTaken] (const juce::String&, const juce::MidiMessage& m)
    {
        if (m.getRawDataSize() == BankTransmitter::dumpSize)
            ++dumpsTaken;
    };

    VorlanAudioProcessor processor { platform };
    auto& state = processor.controllerState;
    state.aboutShown = true;
    state.portControl->updateDeviceList (false);
    state.openMidiDevice (false, 0);
    auto* output = platform.midi.output ("id1");
    ASSERT_NE (output, nullptr);

    auto editor = showEditorOnDesktop (processor);
    ASSERT_NE (editor, nullptr);
    auto& main = *editor->getMainComp();
    main.startTransfer (TransferOp::transmitBank, 0);

    while (dumpsTaken < 3 && platform.now < 60000)
    {
        platform.now += 1;
        ASSERT_TRUE (output->settle());
        main.transfers->advanceTransmit();
        ASSERT_TRUE (output->settle());
    }

    ASSERT_NE (main.transfers->progressBar, nullptr);
    auto& cancel = *main.transfers->progressBar->cancelButton;
    ASSERT_TRUE (windowclick::isUnder (*editor, windowclick::centreOf (*editor, cancel), &cancel));
    const auto takenAtCancel = dumpsTaken.load();
    windowclick::click (*editor, windowclick::centreOf (*editor, cancel));
    EXPECT_EQ (main.transfers->progressBar, nullptr);

    for (int ms = 0; ms < 500; ++ms)
    {
        platform.now += 1;
        ASSERT_TRUE (output->settle());
    }

    EXPECT_EQ (dumpsTaken.load(), takenAtCancel) << "a dump went out after CANCEL";
    editor->removeFromDesktop();
}
