/*
 * Tests the plugin editor that the processor creates. Each test builds a fake platform and a
 * processor, and reaches the shared controller state through the processor. The tests cover window
 * size and its limits, the size remembered between openings, and events being heard only while a
 * window is open. They also cover draining host program notices, and how MIDI transfers behave
 * when windows open and close mid-transfer, including a reply racing against an opening window on
 * a second thread. Helpers create the editor, find a child by type, pump messages until the notice
 * queue empties, and synthesize a corner drag.
 */
#include "core/VorlanAudioProcessor.h"
#include "tests/support/FakePlatform.h"
#include "tests/support/FakePorts.h"
#include "tests/support/FakeSynth.h"
#include "tests/support/EventsTaken.h"
#include "tests/support/PumpUntil.h"
#include "tests/support/TestEnvironment.h"
#include "window/VorlanAudioProcessorEditor.h"

#include <gtest/gtest.h>

#include <thread>

namespace
{
struct EditorTest : ::testing::Test
{
    FakePlatform platform;
    VorlanAudioProcessor processor { platform };
    MidiCntrState& state = processor.controllerState;

    std::unique_ptr<VorlanAudioProcessorEditor> open()
    {
        // createEditor() returns a base pointer, so a failed cast yields null, which the first
        // test asserts against.
        return std::unique_ptr<VorlanAudioProcessorEditor> (
            dynamic_cast<VorlanAudioProcessorEditor*> (processor.createEditor()));
    }

    template <typename ChildType>
    static ChildType* childOf (juce::Component& parent)
    {
        // Only direct children are searched, and the first child of the requested type wins.
        for (auto* child : parent.getChildren())
            if (auto* c = dynamic_cast<ChildType*> (child))
                return c;
        return nullptr;
    }

    // The open editor has taken every host program notice (a change message away).
    ::testing::AssertionResult noticesTaken()
    {
        return pumpUntil ([this] { return state.editorByteQueue.isEmpty(); }, "the editor to take the program notices");
    }

    static void drag (juce::Component& component, juce::Point<float> by)
    {
        auto source = juce::Desktop::getInstance().getMainMouseSource();
        const auto time = juce::Time::getCurrentTime();
        // Both events target the component itself; the drag and the up carry the offset as their
        // position, which the corner turns into a new size.
        const juce::MouseEvent down (source, {}, {}, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, &component, &component,
                                     time, {}, time, 1, false);
        const juce::MouseEvent moved (source, by, {}, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, &component, &component,
                                      time, {}, time, 1, true);
        component.mouseDown (down);
        component.mouseDrag (moved);
        component.mouseUp (moved);
    }
};
}

TEST_F (EditorTest, FillsTheWindowWithTheMainComponentAndACorner)
{
    auto editor = open();
    ASSERT_NE (editor, nullptr);

    EXPECT_EQ (editor->getBounds(), juce::Rectangle<int> (0, 0, 1607, 860));
    EXPECT_EQ (editor->getMainComp()->getBounds(), juce::Rectangle<int> (0, 0, 1607, 860));
    auto* corner = childOf<juce::ResizableCornerComponent> (*editor);
    ASSERT_NE (corner, nullptr);
    // The 16-pixel corner sits flush with the bottom-right: 1607 - 16 = 1591 and 860 - 16 = 844.
    EXPECT_EQ (corner->getBounds(), juce::Rectangle<int> (1591, 844, 16, 16));
    EXPECT_TRUE (state.interfaceReady);
    EXPECT_FLOAT_EQ (state.uiScale, 1.0f);
}

TEST_F (EditorTest, TheCornerKeepsTheSizeWithinItsLimits)
{
    auto editor = open();
    auto* corner = childOf<juce::ResizableCornerComponent> (*editor);
    ASSERT_NE (corner, nullptr);

    // Both drags overshoot, so the size ends clamped at the largest and then the smallest size the
    // corner allows, and the main component follows the width.
    drag (*corner, { 2000.0f, 2000.0f });
    EXPECT_EQ (editor->getWidth(), 1928);
    EXPECT_EQ (editor->getHeight(), 996);

    drag (*corner, { -5000.0f, -5000.0f });
    EXPECT_EQ (editor->getWidth(), 730);
    EXPECT_EQ (editor->getHeight(), 377);
    EXPECT_EQ (editor->getMainComp()->getWidth(), 730);
}

TEST_F (EditorTest, ReopensAtTheLastSizeAndFollowsEventsOnlyWhileOpen)
{
    {
        auto editor = open();
        editor->setSize (1000, 600);
        // The scale is the width over the default 1607, so a 1000-pixel width gives about 0.622.
        EXPECT_FLOAT_EQ (state.uiScale, 1000.0f / 1607.0f);
    }

    // Destroying the editor leaves its last size on the processor, and the next editor opens at
    // that size.
    EXPECT_EQ (processor.editorWidth, 1000);
    EXPECT_EQ (processor.editorHeight, 600);

    state.postEvent (MidiCntrEvent::editBufferChanged);
    EXPECT_TRUE (state.takeEvents().isEmpty());   // nobody listens with the editor closed

    auto editor = open();
    EXPECT_EQ (editor->getBounds(), juce::Rectangle<int> (0, 0, 1000, 600));

    state.postEvent (MidiCntrEvent::editBufferChanged);
    ASSERT_TRUE (pumpUntilEventsTaken (state, *editor->getMainComp()));   // the main component takes the queue
    EXPECT_TRUE (state.takeEvents().isEmpty());
}

TEST_F (EditorTest, TakesTheHostProgramNoticesWhateverTheMode)
{
    auto editor = open();

    state.hostProgramMode = true;
    processor.setCurrentProgram (3);
    processor.setCurrentProgram (4);
    // Each program change in host program mode queues one notice for the editor, so two changes
    // leave two entries until messages are pumped.
    EXPECT_EQ (state.editorByteQueue.size(), 2);
    EXPECT_TRUE (noticesTaken());
    EXPECT_EQ (processor.getCurrentProgram(), 4);

    // A byte that is not a notice is still removed from the queue once a change message is
    // handled.
    state.editorByteQueue.add (7);                // not a notice: dropped
    processor.sendChangeMessage();
    EXPECT_TRUE (noticesTaken());
}

TEST_F (EditorTest, AReplyArrivingWhileAWindowOpensIsNeverTakenAsTheSynthesizersOwn)
{
    openFakePorts (state, platform, true);
    const FakeSynth synth { platform.midi, "id1" };
    state.currentBank = 1;
    state.currentProgram = 7;
    const auto editBefore = state.hostProgramStore->editBuffer;

    // The reply owed for the slot request sent last, if one was sent since the last call.
    const auto owedReply = [&]
    {
        FakeSynth::Bytes owed;
        // Eight-byte requests whose byte 4 is 0x05 are answered with a program dump, and those
        // with 0x10 with a name message, using bytes 5 and 6 to pick the slot; later requests
        // overwrite earlier ones, so the last one wins.
        for (const auto& sent : platform.midi.output ("id1")->take())
        {
            const auto& r = sent.bytes;
            if (r.size() == 8 && (r[4] == 0x05 || r[4] == 0x10))
                owed = r[4] == 0x05 ? FakeSynth::programDump (r[5], r[6], synth.programs[r[5]][r[6]])
                                    : FakeSynth::nameMessage (r[5], r[6], synth.names[r[5]][r[6]]);
        }
        return owed;
    };

    // The synthesizer's thread sends the reply the moment the transfer flags drop, or once the
    // window is open; each reply runs a receive on, which the window could find at any point.
    for (int i = 0; i < 300; ++i)
    {
        // A new bank transfer is armed only when none is still running, so each pass has a request
        // whose reply is owed.
        if (! state.transferBusy)
        {
            state.transferBusy = true;
            state.transferOp = 0;
            state.transferToBanks = true;
            state.sendRequest (0x05, 2, 0);
        }

        const auto reply = owedReply();
        ASSERT_FALSE (reply.empty()) << i;
        std::atomic<bool> opened { false };
        std::thread midiInput ([&]
        {
            // The spin lets the reply land either as the transfer flags drop or just after the
            // window opens, to vary the interleaving across the 300 passes.
            while (state.transferToBanks && ! opened)
                continue;
            platform.midi.input ("id1")->deliver (juce::MidiMessage (reply.data(), (int) reply.size()));
        });

        auto editor = open();
        opened = true;
        midiInput.join();
        editor.reset();

        // A reply meant for the bank transfer must never change the current bank and program or
        // the edit buffer.
        ASSERT_EQ (state.currentBank, 1) << i;
        ASSERT_EQ (state.currentProgram, 7) << i;
        ASSERT_EQ (state.hostProgramStore->editBuffer, editBefore) << i;
    }
}

TEST_F (EditorTest, AReceiveOutlivesItsWindowAndATransmitStopsWithIt)
{
    openFakePorts (state, platform, true);
    FakeSynth synth { platform.midi, "id1" };

    auto editor = open();
    // This receive fills bank 2, as the later name check on slot 127 shows; 50 pumps leave it
    // part-way done.
    editor->getMainComp()->startTransfer (0, 2);
    synth.pump (50);
    editor.reset();

    // The receive goes on to its end and ends itself.
    EXPECT_TRUE (state.transferBusy);
    synth.pump();
    EXPECT_FALSE (state.transferBusy);
    EXPECT_FALSE (state.transferToBanks);
    EXPECT_EQ (state.transferOp, -1);
    EXPECT_EQ (state.programBanks[2]->getProgramName (127),
               juce::String (reinterpret_cast<const char*> (synth.names[2][127].data()), 16));

    // What the synthesizer sends on its own afterwards is taken again.
    const auto dump = FakeSynth::programDump (1, 5, synth.programs[1][5]);
    platform.midi.input ("id1")->deliver (juce::MidiMessage (dump.data(), (int) dump.size()));
    // Once the receive has ended, a dump the synthesizer sends on its own sets the current bank
    // and program again.
    EXPECT_EQ (state.currentBank, 1);
    EXPECT_EQ (state.currentProgram, 5);

    // The next window shows no progress; its transmit stops when it closes.
    editor = open();
    editor->getMainComp()->handleEventsNow();
    EXPECT_EQ (editor->getMainComp()->transfers->progressBar, nullptr);
    editor->getMainComp()->startTransfer (100, 0);
    const auto queued = platform.midi.output ("id1")->take().size();
    EXPECT_GT (queued, 0u);
    // A transmit is tied to its window: closing the window clears busy, the bank flag, and the op,
    // at once.
    editor.reset();
    EXPECT_FALSE (state.transferBusy);
    EXPECT_FALSE (state.transferToBanks);
    EXPECT_EQ (state.transferOp, -1);
}

TEST_F (EditorTest, AWindowClosedBeforeItTookATransfersDoneLeavesItToNoOtherWindow)
{
    openFakePorts (state, platform, true);
    FakeSynth synth { platform.midi, "id1" };

    // The receive ends and the window closes before its next look at the events.
    auto editor = open();
    editor->getMainComp()->startTransfer (0, 2);
    synth.pump();
    // The receive finishes while the window is open, but the window is closed before it handles
    // the events that report the end.
    EXPECT_FALSE (state.transferBusy);
    editor.reset();

    // The next window's receive runs to its end, whatever the first one left unread.
    editor = open();
    auto& main = *editor->getMainComp();
    main.startTransfer (0, 1);
    synth.pump (5);
    main.handleEventsNow();
    // The second window's own receive shows a progress bar while running, and clears the bar when
    // it ends, so the events the first window left unread do not end it early.
    EXPECT_TRUE (state.transferBusy);
    EXPECT_NE (main.transfers->progressBar, nullptr);

    synth.pump();
    main.handleEventsNow();
    EXPECT_FALSE (state.transferBusy);
    EXPECT_EQ (main.transfers->progressBar, nullptr);
    EXPECT_EQ (state.programBanks[1]->getProgramName (127),
               juce::String (reinterpret_cast<const char*> (synth.names[1][127].data()), 16));
}

TEST_F (EditorTest, HostProgramChangesNameTheSlotInTheHostSlotDialog)
{
    auto editor = open();
    auto& main = *editor->getMainComp();
    state.currentHostProgram = 5;
    main.handleCommand (CommandId::hostSlot);
    ASSERT_NE (main.hostSlotDialog, nullptr);

    // Two changes before the editor hears of them: the dialog ends on the latest.
    processor.setCurrentProgram (8);
    processor.setCurrentProgram (9);
    ASSERT_TRUE (noticesTaken());
    // Both changes reach the dialog before the test looks, and it shows the later slot with its
    // number and stored name.
    EXPECT_EQ (main.hostSlotDialog->slot, 9);
    EXPECT_EQ (main.hostSlotDialog->slotLabel->getText(), "9: " + state.hostProgramStore->getProgramName (9));

    main.changeListenerCallback (main.hostSlotDialog->cancelButton.get());
    processor.setCurrentProgram (2);
    ASSERT_TRUE (noticesTaken());
    // After cancel, further program changes do not reopen the dialog, but the processor still
    // follows them.
    EXPECT_EQ (main.hostSlotDialog, nullptr);
    EXPECT_EQ (processor.getCurrentProgram(), 2);
}
