#include "core/MidiCntrState.h"
#include "tests/support/FakePlatform.h"
#include "tests/support/FakePorts.h"
#include "tests/support/FakeSynth.h"
#include "tests/support/PumpUntil.h"
#include "tests/support/RecordingListener.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

// CANCEL and at once a new receive of the same bank, round after round, while the synthesizer's
// thread answers: whatever reply of the cancelled receive is under way, each new receive takes
// every dump and name of the bank, in order, ends only after the last, and the edit buffer and
// the current program stay as they were.
TEST (TransferStress, ANewReceiveRightAfterACancelTakesTheWholeBank)
{
    constexpr int rounds = 50;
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

    int cutShort = 0;
    const auto cancelAndReceiveAgain = [&]
    {
        startReceive();
        const auto begun = pumpUntil ([&] { return state.transferPosition.load() != 0; }, "the first slot of the receive to cancel");
        if (! begun)
            return begun;
        state.stopTransfer();
        events.take();

        startReceive();
        const auto whole = wholeBank();
        const auto ended = pumpUntil ([&] { return ! state.transferBusy; }, "the new receive to end");
        if (! ended)
            return ended;
        cutShort += events.take() != whole ? 1 : 0;
        return ::testing::AssertionSuccess();
    };

    auto allRounds = ::testing::AssertionSuccess();
    int round = 0;
    while (round < rounds && (allRounds = cancelAndReceiveAgain()))
        ++round;

    running = false;
    synthesizer.join();

    EXPECT_TRUE (allRounds) << "in round " << round + 1;
    EXPECT_FALSE (state.transferBusy);
    EXPECT_EQ (cutShort, 0) << "of " << round << " receives";
    EXPECT_EQ (state.hostProgramStore->editBuffer, editBefore);
    EXPECT_EQ (state.currentBank.load(), 1);
    EXPECT_EQ (state.currentProgram.load(), 10);
}
