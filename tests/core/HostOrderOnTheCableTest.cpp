#include "tests/support/HostAudioThread.h"
#include "tests/support/ProcessorFixture.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

JUCE_BEGIN_IGNORE_WARNINGS_GCC_LIKE ("-Wdeprecated-declarations")

namespace
{
using Bytes = ProcessorFixture::Bytes;

struct Rig : ProcessorFixture
{
    void TestBody() override {}
};

enum class Before { bankSelect, programChange, both, parameter };

struct Case
{
    int heldBlocks;
    int latencyMs;
    Before before;
};

constexpr juce::uint32 blockMs = 11;   // 512 samples at 48 kHz, near enough

Bytes parameterChange (int index, int value)
{
    const auto message = SysexProtocol::parameterChange (index, value);
    return { message->begin(), message->end() };
}
} // namespace

// The host puts a bank select, a program change, both, or a parameter change before a note while
// another thread holds the state's lock for some blocks: the note never reaches the synthesizer
// ahead of them, and every message carries the same latency delay.
TEST (HostOrderOnTheCable, NothingTheHostPutBeforeANoteComesAfterIt)
{
    std::vector<Case> cases;

    for (const auto held : { 0, 1, 3, 50 })
        for (const auto latency : { 0, 20 })
            for (const auto before : { Before::bankSelect, Before::programChange, Before::both, Before::parameter })
                cases.push_back ({ held, latency, before });

    for (const auto& c : cases)
    {
        SCOPED_TRACE ("held for " + std::to_string (c.heldBlocks) + " blocks, latency " + std::to_string (c.latencyMs)
                      + " ms, before the note: " + std::to_string ((int) c.before));
        Rig rig;
        auto& state = rig.state;
        state.thruHostToOut = true;
        state.latencyPreset = MidiCntrState::userPreset;
        state.userDelays[6] = c.latencyMs;

        HostAudioThread audio;
        ASSERT_TRUE (audio.run ([&] { rig.run ({}); }));
        rig.toSynth();

        const int value5 = (state.hostProgramStore->editBuffer[5] + 1) % (state.rangeMax[5] + 1);
        const auto firstBlockMs = rig.platform.now.load();

        ProcessorFixture::TimedMidi block;
        std::vector<Bytes> expected;

        if (c.before == Before::bankSelect || c.before == Before::both)
        {
            block.push_back ({ 0, { 0xB0, 32, 1 } });
            expected.insert (expected.end(), { { 0xB0, 32, 1 }, { 0xC0, 0 } });
        }

        if (c.before == Before::programChange || c.before == Before::both)
        {
            block.push_back ({ 1, { 0xC0, 7 } });
            expected.insert (expected.end(), { { 0xB0, 32, (juce::uint8) (c.before == Before::both ? 1 : 0) }, { 0xC0, 7 } });
        }

        if (c.before == Before::parameter)
            expected.push_back (parameterChange (5, value5));

        block.push_back ({ 2, { 0x90, 60, 100 } });
        expected.push_back ({ 0x90, 60, 100 });

        {
            std::unique_ptr<StateLock::ScopedLockType> heldByAnotherThread;

            if (c.heldBlocks > 0)
                heldByAnotherThread = std::make_unique<StateLock::ScopedLockType> (state.stateLock);

            ASSERT_TRUE (audio.run ([&]
            {
                if (c.before == Before::parameter)
                    rig.processor.setParameter (5, (float) value5 / (float) state.rangeMax[5]);

                rig.run (block);

                for (int i = 1; i < c.heldBlocks; ++i)
                {
                    rig.platform.now += blockMs;
                    rig.run ({});
                }
            })) << "the audio thread waited for the lock";
        }

        ASSERT_TRUE (audio.run ([&]
        {
            rig.platform.now += blockMs;
            rig.run ({});
        }));

        const auto sent = ProcessorFixture::inCableOrder (rig.toSynth());
        EXPECT_EQ (ProcessorFixture::bytesOf (sent), expected);

        for (const auto& s : sent)
            EXPECT_GE (s.timeMs(), (double) firstBlockMs + c.latencyMs) << "a message without the latency delay";
    }
}

JUCE_END_IGNORE_WARNINGS_GCC_LIKE
