/*
 * Drives the processor through ProcessorFixture. run feeds host MIDI at sample offsets within a
 * block and returns the MIDI handed back to the host. toSynth collects what was sent to the synth,
 * and events.take collects the posted event codes. The cases cover host MIDI turned into events,
 * bank and program selection sent on the device channel, thru forwarding with the latency delay,
 * whole long sysex messages, host-bound controllers spread over a block, the sample rate choosing
 * the latency, parameter changes sent as sysex, and a step reported by the synth.
 */
#include "core/TimedMidiSender.h"
#include "tests/support/ProcessorFixture.h"
#include "tests/support/PumpUntil.h"
#include "tests/support/TestEnvironment.h"

#include <gtest/gtest.h>

// Suppresses deprecation warnings, so deprecated processor calls such as setParameter can be used
// here without warnings.
JUCE_BEGIN_IGNORE_WARNINGS_GCC_LIKE ("-Wdeprecated-declarations")

namespace
{
using Bytes = ProcessorFixture::Bytes;
using Codes = ProcessorFixture::Codes;
using BlockTest = ProcessorFixture;
}

TEST_F (BlockTest, HostMidiBecomesEvents)
{
    // With thru off, only the events are checked and nothing should reach the synth.
    state.thruHostToOut = false;
    struct Case { Bytes in; Codes codes; };
    // A note-on with velocity 0 gives the same code as a note-off. Controller 0, channel pressure,
    // clock and sysex give no event.
    const Case cases[] = {
        { { 0xBF, 1, 64 }, { 0x0B0000C0u } },          // channel 16 has field 0
        { { 0xB2, 1, 64 }, { 0x0B3000C0u } },
        { { 0xB0, 123, 0 }, { 0x0B103D80u } },         // an ordinary controller here
        { { 0xB0, 0, 5 }, {} },
        { { 0x8F, 60, 0 }, { 0x0800003Cu } },
        { { 0x9F, 60, 0 }, { 0x0800003Cu } },
        { { 0x90, 60, 100 }, { 0x09101E64u } },
        { { 0xE1, 0x10, 0x40 }, { 0x0E202010u } },
        { { 0xD0, 5 }, {} },
        { { 0xF8 }, {} },
        { { 0xF0, 0x01, 0x20, 0x01, 0x06, 0xF7 }, {} },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (::testing::PrintToString (c.in));
        EXPECT_TRUE (run ({ { 7, c.in } }).empty());   // the host's MIDI never comes back
        EXPECT_EQ (events.take(), c.codes);
    }

    EXPECT_TRUE (toSynth().empty());
}

TEST_F (BlockTest, HostSelectionGoesToTheSynthOnTheDeviceChannel)
{
    // Device channel 2 shows up as status bytes 0xB1 and 0xC1 in what is sent.
    state.deviceChannel = 2;
    state.currentBank = 2;
    state.currentProgram = 0;

    struct Case { Bytes in; std::vector<Bytes> sent; int bank, program; };
    // The cases run in order and share state. A program change sends controller 32 with the
    // current bank, then the program. Repeating it sends nothing. A new bank resends itself with
    // the current program, and bank 4 is ignored entirely.
    const Case cases[] = {
        { { 0xC0, 5 }, { { 0xB1, 32, 2 }, { 0xC1, 5 } }, 2, 5 },
        { { 0xC0, 5 }, {}, 2, 5 },                               // the same program: nothing
        { { 0xB0, 32, 1 }, { { 0xB1, 32, 1 }, { 0xC1, 5 } }, 1, 5 },
        { { 0xB0, 32, 1 }, {}, 1, 5 },
        { { 0xB0, 32, 4 }, {}, 1, 5 },                           // no bank E
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (::testing::PrintToString (c.in));
        run ({ { 100, c.in } });
        const auto sent = toSynth();
        EXPECT_EQ (bytesOf (sent), c.sent);
        for (const auto& s : sent)
            EXPECT_DOUBLE_EQ (s.timeMs(), platform.now + 100 * 1000.0 / 48000.0);   // at its place in the block, no latency
        EXPECT_EQ (state.currentBank.load(), c.bank);
        EXPECT_EQ (state.currentProgram.load(), c.program);
    }

    // After the selections the host's edit buffer carries the name of program 5 in bank 1.
    EXPECT_EQ (state.hostProgramStore->getEditBufferName(), state.programBanks[1]->getProgramName (5));
    // hostMidiBuffer is read under stateLock, as the processor holds it while writing.
    const StateLock::ScopedLockType sl (state.stateLock);
    EXPECT_TRUE (state.hostMidiBuffer.isEmpty());
}

TEST_F (BlockTest, ThruForwardsAllButTheSelectionWithOneDelay)
{
    state.latencyPreset = MidiCntrState::smallPreset;   // 62 ms at 48 kHz
    const std::vector<std::pair<int, Bytes>> in {
        { 0, { 0x90, 60, 100 } }, { 0, { 0xB0, 0, 3 } }, { 10, { 0xB0, 32, 0 } }, { 20, { 0xC0, 0 } },
        { 300, { 0xE0, 0, 64 } }, { 400, { 0xF0, 0x7E, 0x01, 0xF7 } }, { 511, { 0xD0, 9 } },
    };

    run (in);
    const auto sent = toSynth();
    ASSERT_EQ (sent.size(), 5u);
    // in[2] (controller 32) and in[3] (program change) are the selection and are withheld;
    // controller 0 at in[1] is forwarded.
    const std::pair<int, Bytes> expected[] { in[0], in[1], in[4], in[5], in[6] };

    for (size_t i = 0; i < sent.size(); ++i)
    {
        EXPECT_EQ (sent[i].bytes, expected[i].second);
        // At 48 kHz one millisecond is 48 samples, so the message at offset 300 leaves at now + 62
        // + 6.25 ms.
        EXPECT_DOUBLE_EQ (sent[i].timeMs(), platform.now + 62.0 + expected[i].first / 48.0);
    }

    // Turning thru off stops all forwarding of the same input.
    state.thruHostToOut = false;
    run (in);
    EXPECT_TRUE (toSynth().empty());
}

TEST_F (BlockTest, AHostSysexOfAnyLengthABufferHoldsIsForwardedWhole)
{
    // Both a mid-size sysex and one of exactly the largest size the sender takes must pass
    // unsplit, with the note after it still sent and nothing counted as dropped.
    for (const int length : { 600, TimedMidiSender::maxMessageSize })
    {
        Bytes sysex ((size_t) length, 0x11);
        sysex.front() = 0xF0;
        sysex.back() = 0xF7;
        run ({ { 7, sysex }, { 8, { 0x90, 60, 1 } } });
        const auto sent = toSynth();
        ASSERT_EQ (sent.size(), 2u) << length;
        EXPECT_EQ (sent[0].bytes, sysex);
        EXPECT_EQ (state.portControl->takeDroppedCount(), 0);
    }
}

TEST_F (BlockTest, HostBoundMidiIsSpreadOverTheBlock)
{
    // Three controllers are queued at 1000, 1005 and 1010 ms with values 0, 5 and 10, so each
    // entry's value marks its time.
    for (juce::uint32 t : { 1000u, 1005u, 1010u })
    {
        platform.now = t;
        state.queueControllerForHost (1, 7, (int) t % 100);
    }

    // The host's note is not returned; only the three queued controllers are, at offsets 0, 233
    // and 465, whose even gaps match the even 5 ms gaps in their queue times.
    const auto out = run ({ { 3, { 0x90, 60, 100 } } });
    ASSERT_EQ (out.size(), 3u);
    EXPECT_EQ (out[0], (std::pair<int, Bytes> { 0, { 0xB0, 7, 0 } }));
    EXPECT_EQ (out[1], (std::pair<int, Bytes> { 233, { 0xB0, 7, 5 } }));
    EXPECT_EQ (out[2], (std::pair<int, Bytes> { 465, { 0xB0, 7, 10 } }));
    // The queue is emptied by one block, so the next block returns nothing.
    EXPECT_TRUE (run ({}).empty());

    // One entry, and a one-sample block, stay inside the block.
    state.queueControllerForHost (1, 7, 1);
    EXPECT_EQ (run ({}, 1), (std::vector<std::pair<int, Bytes>> { { 0, { 0xB0, 7, 1 } } }));
}

TEST_F (BlockTest, TheBlocksRateChoosesTheLatency)
{
    state.latencyPreset = MidiCntrState::smallPreset;
    struct Case { double rate; int index, delay; };
    // 48000 gives index 1 and a 62 ms delay, while 47999 falls to index 0 and 66 ms. 88200.9 still
    // gives index 2.
    const Case cases[] = { { 48000.0, 1, 62 }, { 47999.0, 0, 66 }, { 192000.0, 5, 20 }, { 88200.9, 2, 34 } };

    for (const auto& c : cases)
    {
        processor.setRateAndBufferSizeDetails (c.rate, 512);
        run ({}, 64);
        EXPECT_EQ (state.sampleRateIndex.load(), c.index);
        EXPECT_EQ (state.latencyDelay(), c.delay);
        // blockSize follows the 64-sample block passed to run, not the 512 given to
        // setRateAndBufferSizeDetails.
        EXPECT_EQ (state.blockSize, 64);
    }
}

TEST_F (BlockTest, ParameterChangesGoToTheSynthWithTheDelay)
{
    // startMs is the offset from now at which the sysex is due: 62 ms with the small preset, 0
    // without a delay.
    struct Case { int preset, index; float hostValue; std::vector<Bytes> sent; double startMs; };
    const Case cases[] = {
        { MidiCntrState::smallPreset, 5, 1.0f, { { 0xF0, 0x01, 0x20, 0x01, 0x01, 5, 4, 6, 0xF7 } }, 62.0 },
        { 0, 66, 1.0f, { { 0xF0, 0x01, 0x20, 0x01, 0x01, 66, 10, 15, 0xF7 } }, 0.0 },   // no delay: now
        { 0, 130, 1.0f, { { 0xF0, 0x01, 0x20, 0x01, 0x08, 2, 6, 6, 0xF7 } }, 0.0 },   // step 2 of track 1: 102
        { 0, 191, 1.0f, { { 0xF0, 0x01, 0x20, 0x01, 0x08, 63, 5, 6, 0xF7 } }, 0.0 },  // last step of track 4: 101
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.index);
        platform.now += 100;   // past the last delayed message, which nothing may overtake
        state.latencyPreset = c.preset;
        processor.setParameter (c.index, c.hostValue);
        const auto sent = toSynth();
        EXPECT_EQ (bytesOf (sent), c.sent);
        if (! sent.empty())
        {
            // startMs is compared exactly, since it is derived from the integer clock plus the
            // preset's delay.
            EXPECT_EQ (sent[0].startMs, platform.now + c.startMs);
        }
        // Each change also posts an event whose kind is checked as 0x10.
        EXPECT_EQ (MidiCntrEvent::kindOf (events.take().getLast()), 0x10);
    }

    state.portControl->openOutput (5);   // closed: nothing sent, the event still posted
    processor.setParameter (7, 0.0f);
    EXPECT_EQ (events.take(), Codes { MidiCntrEvent::makeParameterValue (7, 0) });
}

TEST_F (BlockTest, AStepTheSynthReportsIsStoredAndShownAtOnce)
{
    // RecordingHost logs the gesture begin and the value change the processor reports to the host.
    RecordingHost host (processor);
    const juce::uint8 message[] { 0xF0, 0x01, 0x20, 0x01, 0x08, 0x3F, 0x04, 0x00, 0xF7 };
    state.parseSysex (message, (int) sizeof (message));
    // The host hears of the step only after some waiting, so the test pumps until both log entries
    // have arrived.
    ASSERT_TRUE (pumpUntil ([&] { return host.log.size() >= 2; }, "the host to hear the step"));

    EXPECT_EQ (state.hostProgramStore->editBuffer[191], 4);
    EXPECT_EQ (events.take(), Codes { MidiCntrEvent::makeParameterValue (191, 4) });
    EXPECT_EQ (host.log, juce::StringArray ({ "begin 191", "value 191 0.0396" }));
    // The reported step is also sent on to the synth with its bytes unchanged.
    EXPECT_EQ (bytesOf (toSynth()), std::vector<Bytes> ({ Bytes (message, message + sizeof (message)) }));
}

JUCE_END_IGNORE_WARNINGS_GCC_LIKE
