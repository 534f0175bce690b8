#include "tests/support/HostAudioThread.h"
#include "tests/support/ProcessorFixture.h"

#include <gtest/gtest.h>

JUCE_BEGIN_IGNORE_WARNINGS_GCC_LIKE ("-Wdeprecated-declarations")

namespace
{
using Bytes = ProcessorFixture::Bytes;
using Codes = ProcessorFixture::Codes;

struct AudioThreadStateLock : ProcessorFixture
{
    // A value for the index that differs from the edit buffer's, and its host value.
    std::pair<int, float> newValueOf (int index)
    {
        const int maximum = state.rangeMax[index];
        const int value = (state.hostProgramStore->editBuffer[index] + 1) % (maximum + 1);
        return { value, (float) value / (float) maximum };
    }

    static Bytes parameterChange (int index, int value)
    {
        const auto message = SysexProtocol::parameterChange (index, value);
        return { message->begin(), message->end() };
    }

    HostAudioThread audio;
};
} // namespace

// Another thread holds the state's lock (a transfer, a host saving the project) while the host
// writes parameters and sends a bank select, program changes and a note: the audio thread returns
// at once, and the first block that finds the lock free does what waited, in the host's order.
TEST_F (AudioThreadStateLock, BlocksAndParametersNeverWaitAndWhatWaitedFollowsInOrder)
{
    const auto [value5, host5] = newValueOf (5);
    const auto [value6, host6] = newValueOf (6);
    const auto value7 = state.hostProgramStore->editBuffer[7];
    ASSERT_TRUE (audio.run ([this] { run ({}); }));   // from now on the thread runs the host's blocks
    toSynth();
    events.take();

    const auto forHost = juce::MidiMessage::programChange (16, 3);
    state.appendForHost (forHost);

    float readBack5 = -1.0f, read7 = -1.0f;
    TimedMidi whileHeld;

    {
        const StateLock::ScopedLockType heldByAnotherThread (state.stateLock);

        const auto returned = audio.run ([&, host5 = host5, host6 = host6]
        {
            processor.setParameter (5, host5);
            readBack5 = processor.getParameter (5);
            read7 = processor.getParameter (7);
            whileHeld = run ({ { 0, { 0xB0, 32, 1 } }, { 1, { 0xC0, 7 } }, { 2, { 0x90, 60, 100 } } });
            processor.setParameter (6, host6);
            const auto second = run ({ { 0, { 0xC0, 9 } } });
            whileHeld.insert (whileHeld.end(), second.begin(), second.end());
        });

        EXPECT_TRUE (returned) << "the audio thread waited for the lock another thread holds";

        // The note waits behind the value and the selection the host put before it.
        EXPECT_TRUE (toSynth().empty());
        EXPECT_EQ (state.currentProgram.load(), 0);
        EXPECT_NE (state.hostProgramStore->editBuffer[5], value5);
    }

    audio.finish();
    EXPECT_TRUE (whileHeld.empty());

    // The host reads back what it wrote, and the rest as it was, without waiting.
    EXPECT_FLOAT_EQ (readBack5, host5);
    EXPECT_FLOAT_EQ (read7, (float) value7 / (float) state.rangeMax[7]);

    TimedMidi afterwards;
    ASSERT_TRUE (audio.run ([&] { afterwards = run ({}); }));

    EXPECT_EQ (bytesOf (toSynth()), (std::vector<Bytes> { parameterChange (5, value5),
                                                          { 0xB0, 32, 1 }, { 0xC0, 0 },
                                                          { 0xB0, 32, 1 }, { 0xC0, 7 },
                                                          { 0x90, 60, 100 },
                                                          parameterChange (6, value6),
                                                          { 0xB0, 32, 1 }, { 0xC0, 9 } }));
    EXPECT_EQ (events.take(), (Codes { MidiCntrEvent::makeParameterValue (5, value5),
                                       MidiCntrEvent::editBufferChanged,
                                       MidiCntrEvent::editBufferChanged,
                                       MidiCntrEvent::makeChannelEvent (MidiCntrEvent::noteOn, 1, 60 * 128 + 100),
                                       MidiCntrEvent::makeParameterValue (6, value6),
                                       MidiCntrEvent::editBufferChanged }));
    EXPECT_EQ (state.currentBank.load(), 1);
    EXPECT_EQ (state.currentProgram.load(), 9);
    EXPECT_EQ (state.hostProgramStore->getEditBufferName(), state.programBanks[1]->getProgramName (9));
    ASSERT_EQ (afterwards.size(), 1u);
    EXPECT_EQ (afterwards[0].second, Bytes (forHost.getRawData(), forHost.getRawData() + forHost.getRawDataSize()));
    EXPECT_FLOAT_EQ (processor.getParameter (5), (float) state.hostProgramStore->editBuffer[5] / (float) state.rangeMax[5]);
}

// A host that stops its blocks while the lock was taken loses nothing: releasing its resources
// does what waited.
TEST_F (AudioThreadStateLock, WhatWaitsIsDoneWhenTheHostStops)
{
    const auto [value5, host5] = newValueOf (5);
    ASSERT_TRUE (audio.run ([this] { run ({}); }));
    toSynth();

    {
        const StateLock::ScopedLockType heldByAnotherThread (state.stateLock);
        EXPECT_TRUE (audio.run ([&, host5 = host5]
        {
            processor.setParameter (5, host5);
            run ({ { 0, { 0xC0, 4 } } });
        })) << "the audio thread waited for the lock another thread holds";
    }

    audio.finish();

    processor.releaseResources();

    EXPECT_EQ (bytesOf (toSynth()), (std::vector<Bytes> { parameterChange (5, value5), { 0xB0, 32, 0 }, { 0xC0, 4 } }));
    EXPECT_EQ (state.currentProgram.load(), 4);
}

JUCE_END_IGNORE_WARNINGS_GCC_LIKE
