#include "core/MidiClockGenerator.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
using Bytes = std::vector<juce::uint8>;

// A host playing at a steady tempo, block by block, and every message the generator placed, by the
// sample of the song it falls on.
struct ClockHost
{
    MidiClockState record;
    MidiClockGenerator generator { record };
    double rate = 48000.0, bpm = 120.0;
    double startPpq = 0.0;
    juce::int64 samplesDone = 0;
    std::vector<std::pair<juce::int64, Bytes>> sent;

    double ppqAt (juce::int64 sample) const { return startPpq + (double) sample * bpm / 60.0 / rate; }

    // The host stands at the start position, as before every start of play.
    void stand() { block (0, false); }
    void play (int n) { block (n, true); }

    void block (int n, bool playing)
    {
        juce::AudioPlayHead::CurrentPositionInfo position;
        position.bpm = bpm;
        position.ppqPosition = ppqAt (samplesDone);
        position.isPlaying = playing;

        juce::MidiBuffer out;
        generator.generate (position, n, n, rate, out);
        for (const auto metadata : out)
            sent.emplace_back (samplesDone + metadata.samplePosition,
                               Bytes (metadata.data, metadata.data + metadata.numBytes));
        samplesDone += n;
    }

    std::vector<juce::int64> clockSamples() const
    {
        std::vector<juce::int64> samples;
        for (const auto& [sample, bytes] : sent)
            if (bytes == Bytes { 0xF8 })
                samples.push_back (sample);
        return samples;
    }

    std::vector<std::pair<juce::int64, Bytes>> transport() const
    {
        std::vector<std::pair<juce::int64, Bytes>> kept;
        for (const auto& s : sent)
            if (s.second != Bytes { 0xF8 })
                kept.push_back (s);
        return kept;
    }
};
}

TEST (MidiClockGenerator, ACountInSendsOnlySongPositionZeroUntilTheSongStarts)
{
    // Four quarter notes of count-in at 120 bpm and 48 kHz: position 0 is 96,000 samples in.
    for (const double start : { -4.0, -3.98 })
    {
        SCOPED_TRACE (start);
        ClockHost host;
        host.startPpq = start;
        const auto zero = (juce::int64) std::ceil (-start * 24000.0 - 1.0e-6);

        host.stand();
        while (host.samplesDone < zero + 24000)
            host.play (512);

        const std::vector<std::pair<juce::int64, Bytes>> expected {
            { 0, { 0xFC } }, { 0, { 0xF2, 0x00, 0x00 } }, { zero, { 0xFB } } };
        EXPECT_EQ (host.transport(), expected);

        const auto clocks = host.clockSamples();
        ASSERT_FALSE (clocks.empty());
        EXPECT_EQ (clocks.front(), zero);
        EXPECT_EQ (clocks.size(), 25u);   // one quarter note of song: 24 clocks and the next
    }
}

TEST (MidiClockGenerator, ContinueComesWhenPlayReachesTheNextSixteenth)
{
    struct Case { double start; juce::int64 continueAt; Bytes songPosition; };
    const Case cases[] = {
        { 8.1, 3600, { 0xF2, 33, 0 } },     // 8.25 is 0.15 quarter notes on
        { 8.25, 0, { 0xF2, 33, 0 } },
        { 0.0, 0, { 0xF2, 0, 0 } },
        { -0.1, 2400, { 0xF2, 0, 0 } },     // a short pre-roll
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.start);
        ClockHost host;
        host.startPpq = c.start;
        host.stand();
        for (int i = 0; i < 20; ++i)
            host.play (480);

        const std::vector<std::pair<juce::int64, Bytes>> expected {
            { 0, { 0xFC } }, { 0, c.songPosition }, { c.continueAt, { 0xFB } } };
        EXPECT_EQ (host.transport(), expected);
    }
}

TEST (MidiClockGenerator, ALongSongWithRaggedBlocksKeepsEveryClockOnItsSample)
{
    ClockHost host;
    host.rate = 44100.0;   // 918.75 samples a clock: a rounded period would drift
    const int sizes[] { 512, 333, 1024, 17, 4096, 64 };

    host.stand();
    for (int i = 0; host.samplesDone < 10 * 60 * 44100; ++i)
        host.play (sizes[i % 6]);

    const auto clocks = host.clockSamples();
    ASSERT_EQ (clocks.size(), (size_t) std::ceil ((double) host.samplesDone / 918.75));
    for (size_t n = 0; n < clocks.size(); ++n)
        ASSERT_EQ (clocks[n], (juce::int64) std::ceil ((double) n * 918.75)) << n;

    // Blocks of changing size that follow on exactly are no jump: nothing after the start.
    const std::vector<std::pair<juce::int64, Bytes>> start { { 0, { 0xFC } }, { 0, { 0xF2, 0, 0 } }, { 0, { 0xFB } } };
    EXPECT_EQ (host.transport(), start);
}
