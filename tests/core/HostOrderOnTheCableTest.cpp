#include "tests/support/HostAudioThread.h"
#include "tests/support/NotesSounding.h"
#include "tests/support/ProcessorFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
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

namespace
{
bool isNoteOff (const Bytes& bytes)
{
    const auto kind = bytes[0] & 0xF0;
    return bytes.size() == 3 && (kind == 0x80 || (kind == 0x90 && bytes[2] == 0));
}

long noteOffsIn (const std::vector<Bytes>& messages)
{
    return std::count_if (messages.begin(), messages.end(), isNoteOff);
}
} // namespace

// The host strikes notes behind a program change, fills the room for what waits with 23 blocks
// of 192 parameter changes, then ends the notes, all while another thread holds the state's lock:
// no note-off reaches the synthesizer ahead of the note-on it ends, none is lost, and no note is
// left sounding.
TEST (HostOrderOnTheCable, AFullRoomSendsNoNoteOffAheadOfItsNoteOn)
{
    using Blocks = std::vector<ProcessorFixture::TimedMidi>;
    const ProcessorFixture::TimedMidi programChangeAndNote60 { { 0, { 0xC0, 7 } }, { 1, { 0x90, 60, 100 } } };

    struct Row { const char* name; Blocks beforeTheRoomFills, onceItIsFull; };
    const Row rows[] = {
        { "a note-off",                              { programChangeAndNote60 }, { { { 0, { 0x80, 60, 64 } } } } },
        { "a note-on of velocity 0",                 { programChangeAndNote60 }, { { { 0, { 0x90, 60, 0 } } } } },
        { "notes on three channels",
          { { { 0, { 0xC0, 7 } }, { 1, { 0x90, 60, 100 } }, { 2, { 0x91, 60, 100 } }, { 3, { 0x9F, 64, 100 } } } },
          { { { 0, { 0x81, 60, 0 } }, { 1, { 0x9F, 64, 0 } }, { 2, { 0x80, 60, 0 } } } } },
        { "the note struck again after it ends",     { programChangeAndNote60 },
          { { { 0, { 0x80, 60, 64 } } }, { { 0, { 0x90, 60, 100 } } }, { { 0, { 0x80, 60, 64 } } } } },
        { "the note struck again before it ends",    { programChangeAndNote60 },
          { { { 0, { 0x90, 60, 100 } } }, { { 0, { 0x80, 60, 64 } } }, { { 0, { 0x80, 60, 64 } } } } },
    };

    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.name);
        Rig rig;
        HostAudioThread audio;
        ASSERT_TRUE (audio.run ([&] { rig.run ({}); }));
        rig.toSynth();

        std::vector<Bytes> fromTheHost;
        const auto play = [&rig, &fromTheHost] (const Blocks& blocks)
        {
            for (const auto& block : blocks)
            {
                for (const auto& event : block)
                    fromTheHost.push_back (event.second);

                rig.run (block);
            }
        };

        {
            const StateLock::ScopedLockType heldByAnotherThread (rig.state.stateLock);

            ASSERT_TRUE (audio.run ([&]
            {
                play (row.beforeTheRoomFills);

                for (int block = 0; block < 23; ++block)
                {
                    for (int index = 0; index < VorlanAudioProcessor::numHostParameters; ++index)
                        rig.processor.setParameter (index, (float) (block % 2));

                    rig.run ({});
                }

                play (row.onceItIsFull);
            })) << "the audio thread waited for the lock";
        }

        ASSERT_TRUE (audio.run ([&] { rig.run ({}); }));

        const auto sent = ProcessorFixture::bytesOf (ProcessorFixture::inCableOrder (rig.toSynth()));
        EXPECT_EQ (notesSounding (sent), (std::vector<std::pair<int, int>> {}));
        EXPECT_EQ (noteOffsIn (sent), noteOffsIn (fromTheHost)) << "a note-off was lost";
    }
}

JUCE_END_IGNORE_WARNINGS_GCC_LIKE
