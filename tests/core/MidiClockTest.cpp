#include "core/VorlanAudioProcessor.h"
#include "tests/support/FakePlatform.h"
#include "tests/support/FakePorts.h"
#include "tests/support/ScriptedPlayHead.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <map>

namespace
{
using Bytes = std::vector<juce::uint8>;

// A host that plays a scripted song block by block, and what the synthesizer's port received.
struct ClockTest : ::testing::Test
{
    ClockTest()
    {
        openFakePorts (state, platform, false);
        state.clockSwitch = true;
        state.latencyPreset = MidiCntrState::mediumPreset;
        processor.setPlayHead (&head);
    }

    struct Received
    {
        juce::int64 sample;
        Bytes bytes;
        bool operator== (const Received& o) const { return sample == o.sample && bytes == o.bytes; }
    };

    FakePlatform platform;
    VorlanAudioProcessor processor { platform };
    MidiCntrState& state = processor.controllerState;
    ScriptedPlayHead head;

    double rate = 48000.0, bpm = 120.0, ppq = 0.0;
    bool playing = false, looping = false;
    double loopStart = 0.0, loopEnd = 0.0;
    juce::int64 samplesDone = 0;
    std::vector<Received> received;

    void prepare (double sampleRate)
    {
        rate = sampleRate;
        processor.setRateAndBufferSizeDetails (rate, 512);
        processor.prepareToPlay (rate, 512);
    }

    // The host's transport for this block, the block, then the host moves on by what it played.
    void block (int n)
    {
        head.set (ppq, bpm, playing, looping, loopStart, loopEnd);
        juce::AudioBuffer<float> audio (2, n);
        juce::MidiBuffer midi;
        processor.processBlock (audio, midi);

        for (const auto& sent : platform.midi.output ("id1")->take())
        {
            EXPECT_EQ (sent.startMs, (double) platform.now + state.latencyDelay());
            EXPECT_EQ (sent.samplesPerSecond, std::floor (rate));
            received.push_back ({ samplesDone + sent.position, sent.bytes });
        }

        samplesDone += n;

        if (playing)
        {
            ppq += n * bpm / 60.0 / rate;
            if (looping && ppq >= loopEnd)
                ppq = loopStart + (ppq - loopEnd);
        }
    }

    std::vector<Received> transportMessages() const
    {
        std::vector<Received> kept;
        for (const auto& r : received)
            if (r.bytes[0] != 0xF8)
                kept.push_back (r);
        return kept;
    }

    std::vector<juce::int64> clockSamples() const
    {
        std::vector<juce::int64> ticks;
        for (const auto& r : received)
            if (r.bytes[0] == 0xF8)
                ticks.push_back (r.sample);
        return ticks;
    }

    static Bytes spp (int sixteenths) { return { 0xF2, (juce::uint8) (sixteenths & 0x7F), (juce::uint8) (sixteenths >> 7) }; }
    static Bytes stop()               { return { 0xFC }; }
    static Bytes resume()             { return { 0xFB }; }
};

void PrintTo (const ClockTest::Received& r, std::ostream* os)
{
    *os << r.sample << ":" << ::testing::PrintToString (r.bytes);
}
}

TEST_F (ClockTest, ALongSongWithRaggedBlocksNeitherDriftsNorJumps)
{
    prepare (44100.0);   // 918.75 samples per clock at 120 beats per minute
    const int sizes[] { 512, 480, 1024, 64, 1, 333, 2048, 17, 4096, 129 };

    playing = true;
    int next = 0;
    const juce::int64 songLength = 44100 * 60 * 5;

    while (samplesDone < songLength)
        block (sizes[(size_t) next++ % std::size (sizes)]);

    // The transport seen in the first block is the host's default; playback starts one block later.
    const juce::int64 start = sizes[0];
    EXPECT_EQ (transportMessages(), (std::vector<Received> { { 0, stop() }, { 0, spp (0) }, { start, resume() } }));

    std::vector<juce::int64> expected;
    for (juce::int64 m = 0; start + (3675 * m + 3) / 4 < samplesDone; ++m)
        expected.push_back (start + (3675 * m + 3) / 4);   // the first sample at or after 918.75 m

    EXPECT_EQ (clockSamples(), expected);
}

TEST_F (ClockTest, TempoChangesMoveTheClockWithTheHost)
{
    prepare (48000.0);
    const int n = 512;
    const std::pair<int, double> tempi[] { { 100, 120.0 }, { 200, 140.0 }, { 150, 90.5 }, { 50, 200.0 } };

    // Where the host itself stands at each sample decides the clocks; they reach the synth one
    // block later.
    std::vector<juce::int64> expected;
    double hostPpq = 0.0, nextTick = 0.0;
    juce::int64 hostSample = 0;

    playing = true;
    for (const auto& [blocks, tempo] : tempi)
        for (int b = 0; b < blocks; ++b)
        {
            bpm = tempo;
            const auto d = tempo / 60.0 / rate;
            for (int i = 0; i < n; ++i)
                if (24.0 * (hostPpq + i * d) >= nextTick - 1.0e-9)
                {
                    expected.push_back (hostSample + i + n);
                    nextTick += 1.0;
                }
            hostPpq += n * d;
            hostSample += n;
            block (n);
        }

    while (! expected.empty() && expected.back() >= samplesDone)
        expected.pop_back();

    EXPECT_EQ (clockSamples(), expected);
    EXPECT_EQ (transportMessages().size(), 3u);   // only the start: no false jump at a tempo change
}

TEST_F (ClockTest, StartStopJumpAndLoopGiveTheirMessages)
{
    prepare (48000.0);   // 120 beats per minute, 375-sample blocks: 1/64 quarter note each
    const int n = 375;
    std::map<int, std::function<void()>> script {
        { 2, [&] { ppq = 8.125; playing = true; } },                  // start somewhere else
        { 30, [&] { ppq = 20.3125; } },                               // relocate while playing
        { 60, [&] { playing = false; } },
        { 70, [&] { playing = true; } },                              // go on from where it stopped
        { 100, [&] { ppq = 7.875; looping = true; loopStart = 4.0; loopEnd = 8.0; } },
        { 700, [&] { playing = false; looping = false; } },
    };

    for (int k = 0; k < 710; ++k)
    {
        if (const auto step = script.find (k); step != script.end())
            step->second();
        block (n);
    }

    // Host block k reaches the synthesizer in block k + 1.
    const auto at = [n] (int blockIndex, int offset) { return (juce::int64) blockIndex * n + offset; };
    const std::vector<Received> expected {
        { at (0, 0), stop() }, { at (0, 0), spp (0) },
        { at (3, 0), spp (33) }, { at (11, 0), resume() },            // 8.125: continue at 8.25
        { at (31, 0), stop() }, { at (31, 0), spp (82) }, { at (43, 0), resume() },
        { at (61, 0), stop() }, { at (61, 0), spp (84) },             // stopped at 20.78125
        { at (85, 0), resume() },                                     // on at 21, no song position
        { at (101, 0), stop() }, { at (101, 0), spp (32) },           // to 7.875; the loop takes it back
        { at (109, 0), spp (16) }, { at (109, 0), resume() },
        { at (362, 125), stop() },                                    // one clock before the loop end
        { at (365, 0), spp (16) }, { at (365, 0), resume() },         // no second stop
        { at (618, 125), stop() },
        { at (621, 0), spp (16) }, { at (621, 0), resume() },
        { at (701, 0), stop() }, { at (701, 0), spp (21) },           // stopped at 5.25
    };

    EXPECT_EQ (transportMessages(), expected);
}

TEST_F (ClockTest, OddTransportsSendNothingHarmful)
{
    prepare (48000.0);
    playing = true;
    ppq = -3.0;    // a count-in before the song
    block (512);
    block (512);
    ASSERT_GE (received.size(), 3u);
    EXPECT_EQ (received[1].bytes, spp (0));
    EXPECT_EQ (received[2].bytes, spp (0));

    // No tempo, or one too fast to give a clock period: no division by zero, and no clock
    // without a tempo.
    for (auto tempo : { 0.0, -60.0, 1.0e9, std::numeric_limits<double>::quiet_NaN(), 120.0 })
    {
        bpm = tempo;
        block (512);
        received.clear();
        block (512);
        const auto clocks = clockSamples().size();
        EXPECT_EQ (clocks > 0, tempo > 0.0) << tempo;
        EXPECT_LE (clocks, 512u);
    }
}

TEST_F (ClockTest, NothingWithTheSwitchOffOrTheOutputClosed)
{
    prepare (48000.0);
    state.clockSwitch = false;
    processor.prepareToPlay (rate, 512);
    playing = true;
    for (int k = 0; k < 50; ++k)
        block (512);
    EXPECT_TRUE (received.empty());

    // With the output closed the generator stands still.
    state.clockSwitch = true;
    state.portControl->openOutput (9);
    processor.prepareToPlay (rate, 512);
    const auto cursor = processor.clockState.cursor;
    const auto expectedPosition = processor.clockState.expectedPosition;
    for (int k = 0; k < 50; ++k)
        block (512);
    EXPECT_TRUE (received.empty());
    EXPECT_EQ (processor.clockState.cursor, cursor);
    EXPECT_EQ (processor.clockState.expectedPosition, expectedPosition);
}
