#include "core/DeferredHostWork.h"
#include "tests/support/ProcessorFixture.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <thread>

JUCE_BEGIN_IGNORE_WARNINGS_GCC_LIKE ("-Wdeprecated-declarations")

namespace
{
using Bytes = ProcessorFixture::Bytes;
using Codes = ProcessorFixture::Codes;

// The host's audio thread, played by a thread that runs the test's calls one at a time.
class AudioThread
{
public:
    ~AudioThread()
    {
        finish();
        quit = true;
        thread.join();
    }

    // True once the call has returned; false when it still runs after a few seconds.
    bool run (std::function<void()> call)
    {
        finish();
        job = std::move (call);
        ++posted;

        for (int turn = 0; turn < 500 && done < posted; ++turn)
            std::this_thread::sleep_for (std::chrono::milliseconds (10));

        return done == posted;
    }

    // Lets a call that waited return.
    void finish()
    {
        while (done < posted)
            std::this_thread::yield();
    }

private:
    void loop()
    {
        for (int seen = 0; ! quit;)
        {
            if (posted > seen)
            {
                job();
                done = ++seen;
            }
            else
            {
                std::this_thread::yield();
            }
        }
    }

    std::function<void()> job;
    std::atomic<int> posted { 0 }, done { 0 };
    std::atomic<bool> quit { false };
    std::thread thread { [this] { loop(); } };
};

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

    AudioThread audio;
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
        const juce::ScopedLock heldByAnotherThread (state.stateLock);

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

        // Only the note went on, through the thru; the selection and the values wait.
        EXPECT_EQ (bytesOf (toSynth()), (std::vector<Bytes> { { 0x90, 60, 100 } }));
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
        const juce::ScopedLock heldByAnotherThread (state.stateLock);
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

// With the room full, the final state still comes out: the latest bank select, program change
// and value of each parameter; only further events for the screen are lost.
TEST (DeferredHostWork, AFullRoomKeepsTheLatestSelectionAndValues)
{
    auto work = std::make_unique<DeferredHostWork>();
    EXPECT_TRUE (work->isEmpty());

    for (int i = 0; i < DeferredHostWork::capacity; ++i)
        i % 2 == 0 ? work->addMessage (0x90, i % 128, 1) : work->addParameter (i % 192, i % 128);

    work->addParameter (3, 10);
    work->addMessage (0xB0, 32, 2);
    work->addMessage (0xC0, 5, 0);
    work->addMessage (0xB0, 32, 3);
    work->addMessage (0x90, 61, 1);
    work->addParameter (3, 11);
    work->addParameter (192, 1);   // no such parameter

    juce::StringArray taken;
    work->take ([&] (int index, int value) { taken.add ("parameter " + juce::String (index) + " " + juce::String (value)); },
                [&] (int status, int first, int second)
                { taken.add ("message " + juce::String (status) + " " + juce::String (first) + " " + juce::String (second)); });

    ASSERT_EQ (taken.size(), DeferredHostWork::capacity + 3);
    EXPECT_EQ (taken[0], "message 144 0 1");
    EXPECT_EQ (taken[1], "parameter 1 1");
    EXPECT_EQ (taken[DeferredHostWork::capacity - 1], "parameter " + juce::String ((DeferredHostWork::capacity - 1) % 192) + " 127");
    EXPECT_EQ (taken[DeferredHostWork::capacity], "message 176 32 3");
    EXPECT_EQ (taken[DeferredHostWork::capacity + 1], "message 192 5 0");
    EXPECT_EQ (taken[DeferredHostWork::capacity + 2], "parameter 3 11");
    EXPECT_TRUE (work->isEmpty());
}

JUCE_END_IGNORE_WARNINGS_GCC_LIKE
