#include "core/MidiCntrState.h"
#include "tests/support/FakePlatform.h"
#include "tests/support/FakePorts.h"
#include "tests/support/FakeSynth.h"
#include "tests/support/PumpUntil.h"
#include "tests/support/RecordingListener.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

// CANCEL and at once a new receive of the same bank, again and again for a few seconds, while the
// synthesizer's thread answers: whatever reply of the cancelled receive is under way, each new
// receive takes every dump and name of the bank, in order, ends only after the last, and the
// edit buffer and the current program stay as they were.
TEST (TransferStress, ANewReceiveRightAfterACancelTakesTheWholeBank)
{
    FakePlatform platform;
    MidiCntrState state { platform };
    openFakePorts (state, platform, true);
    RecordingStateListener events { state };
    FakeSynth synth { platform.midi, "id1" };
    state.currentBank = 1;
    state.currentProgram = 10;
    const auto editBefore = state.hostProgramStore->editBuffer;

    const auto startReceive = [&state]
    {
        state.beginTransfer (0, true);
        state.sendRequest (0x05, 1, 0);
    };

    // What the receive begun last posts when it takes the whole bank.
    const auto wholeBank = [&state]
    {
        juce::Array<juce::uint32> whole;
        for (int pass = 0; pass < 2; ++pass)
            for (int slot = 0; slot < 128; ++slot)
                whole.add (state.ofCurrentTransfer (MidiCntrEvent::makeSlotReceived (1, slot)));
        for (auto end : { MidiCntrEvent::namesDone, MidiCntrEvent::transferDone })
            whole.add (state.ofCurrentTransfer (end));
        return whole;
    };

    std::atomic<bool> running { true };
    std::thread synthesizer ([&]
    {
        while (running)
            if (synth.pump() == 0)
                std::this_thread::yield();
    });

    int receives = 0, cutShort = 0;
    const auto end = juce::Time::getMillisecondCounter() + 3000;
    while (juce::Time::getMillisecondCounter() < end)
    {
        startReceive();
        if (! pumpUntil ([&] { return state.transferPosition.load() != 0; }, "the first slot of the receive to cancel"))
            break;
        state.stopTransfer();
        events.take();

        startReceive();
        const auto whole = wholeBank();
        if (! pumpUntil ([&] { return ! state.transferBusy; }, "the new receive to end"))
            break;
        ++receives;
        cutShort += events.take() != whole ? 1 : 0;
    }

    running = false;
    synthesizer.join();

    EXPECT_FALSE (state.transferBusy);
    EXPECT_GT (receives, 1);
    EXPECT_EQ (cutShort, 0) << "of " << receives << " receives";
    EXPECT_EQ (state.hostProgramStore->editBuffer, editBefore);
    EXPECT_EQ (state.currentBank.load(), 1);
    EXPECT_EQ (state.currentProgram.load(), 10);
}
