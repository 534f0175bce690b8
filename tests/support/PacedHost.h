#pragma once

#include "core/ConnectionSetup.h"
#include "tests/support/ProcessorFixture.h"

#include <gtest/gtest.h>

#include <vector>

// What the host plays beside the window, one block at a time.
enum class HostPlays
{
    nothing,
    notes,            // a note-on or a note-off every 10 ms
    programChanges,   // a program change every 100 ms
    halfTheCable,     // a note-on or note-off and a controller every 4 ms: about half of the cable
    mostOfTheCable,   // a note-on or note-off and channel pressure every 2 ms: 80% of the cable
    pressureStream,   // channel pressure every 1 ms: 64% of the cable
    bendStream,       // pitch bend every 1 ms: 96% of the cable
    controllerStream  // a controller every 1 ms: 96% of the cable
};

// The share of the cable the host leaves free.
inline double freeShare (HostPlays plays)
{
    switch (plays)
    {
        case HostPlays::pressureStream:   return 1.0 - MidiCable::wireTimeMs (2);
        case HostPlays::bendStream:
        case HostPlays::controllerStream: return 1.0 - MidiCable::wireTimeMs (3);
        case HostPlays::mostOfTheCable:   return 1.0 - MidiCable::wireTimeMs (5) / 2.0;
        case HostPlays::halfTheCable:     return 1.0 - MidiCable::wireTimeMs (6) / 4.0;
        case HostPlays::nothing:
        case HostPlays::notes:
        case HostPlays::programChanges:   break;
    }
    return 1.0;
}

// A host playing beside whatever the window does, on the fake clock, with the times the
// synthesizer should hear each of its messages at.
struct PlayingHost : ProcessorFixture
{
    void TestBody() override {}

    explicit PlayingHost (int latencyMs)
    {
        state.thruHostToOut = true;
        state.latencyPreset = MidiCntrState::userPreset;
        state.userDelays[6] = latencyMs;
        latency = latencyMs;
    }

    // Moves the clock on by 1 ms, playing a block where one is due.
    void tick (HostPlays plays)
    {
        platform.now += 1;
        const auto now = (int) platform.now.load();

        switch (plays)
        {
            case HostPlays::nothing:
                return;
            case HostPlays::notes:
                if (now % 10 == 0)
                    play ({ nextNote() });
                return;
            case HostPlays::programChanges:
                if (now % 100 == 0)
                    play ({ { 0xC0, (juce::uint8) ((now / 100) % 128) } });
                return;
            case HostPlays::halfTheCable:
                if (now % 4 == 0)
                    play ({ nextNote(), { 0xB0, 74, (juce::uint8) ((now / 4) % 128) } });
                return;
            case HostPlays::mostOfTheCable:
                if (now % 2 == 0)
                    play ({ nextNote(), { 0xD0, (juce::uint8) ((now / 2) % 128) } });
                return;
            case HostPlays::pressureStream:
                play ({ { 0xD0, (juce::uint8) (now % 128) } });
                return;
            case HostPlays::bendStream:
                play ({ { 0xE0, 0, (juce::uint8) (now % 128) } });
                return;
            case HostPlays::controllerStream:
                play ({ { 0xB0, 74, (juce::uint8) (now % 128) } });
                return;
        }
    }

    ProcessorFixture::Bytes nextNote()
    {
        const auto on = (notesPlayed % 2) == 0;
        const auto note = (juce::uint8) (40 + (notesPlayed / 2) % 40);
        ++notesPlayed;
        return { (juce::uint8) (on ? 0x90 : 0x80), note, (juce::uint8) (on ? 100 : 0) };
    }

    void play (const std::vector<ProcessorFixture::Bytes>& messages)
    {
        ProcessorFixture::TimedMidi block;

        for (const auto& m : messages)
        {
            block.push_back ({ 0, m });
            wantedMs.push_back ((double) platform.now.load() + latency);
        }

        run (block);
    }

    // Everything sent so far, kept in the order given.
    const std::vector<FakeMidiBackend::Sent>& sentSoFar()
    {
        for (auto& s : toSynth())
            sent.push_back (std::move (s));
        return sent;
    }

    int latency = 0;
    int notesPlayed = 0;
    std::vector<double> wantedMs;   // of each host message, in the order played
    std::vector<FakeMidiBackend::Sent> sent;
};

// When the sending thread wakes: on time, or late each time, as on a loaded machine.
enum class SenderWakes
{
    onTime,
    late   // 0.1 to 0.5 ms late, drawn afresh for each millisecond of the clock
};

// The same host, its output sending through the system's timed sender on the fake clock: when the
// device takes each message is what the sending thread decides. A sending thread that wakes late
// finds the clock that much past the host's millisecond at every look it takes in it, and the
// device takes what it hands over then.
struct PacedHost : PlayingHost
{
    explicit PacedHost (int latencyMs, SenderWakes wakes = SenderWakes::onTime) : PlayingHost (latencyMs)
    {
        platform.midi.timedSenders = true;
        platform.midi.senderClock = [this, wakes]
        {
            const auto ms = platform.millisecondCounter();
            return (double) ms + (wakes == SenderWakes::late ? lateWakeMs (ms) : 0.0);
        };
        ConnectionSetup::choosePort (state, false, { "Port 1", "id1" });
    }

    // How late the sending thread wakes in that millisecond: spread over 0.1 to 0.5 ms by a
    // multiplicative hash, the same on every run.
    static double lateWakeMs (juce::uint32 ms)
    {
        return 0.1 + 0.4 * (double) ((ms * 2654435761u) % 1000u) / 1000.0;
    }

    // Lets the sending thread send what is due on the clock now.
    ::testing::AssertionResult settle()
    {
        if (platform.midi.output ("id1")->settle())
            return ::testing::AssertionSuccess();

        return ::testing::AssertionFailure() << "the sending thread made no pass";
    }
};

// When each message starts and ends on a 31,250-baud cable, carried in the order the sender sends
// them: by time, equal times as given.
struct OnTheCable
{
    FakeMidiBackend::Sent message;
    double startMs, endMs;
};

inline std::vector<OnTheCable> carry (const std::vector<FakeMidiBackend::Sent>& sent)
{
    std::vector<OnTheCable> cable;
    MidiCable line;

    for (const auto& s : ProcessorFixture::inCableOrder (sent))
    {
        const auto startMs = juce::jmax (s.timeMs(), line.freeAtMs());
        cable.push_back ({ s, startMs, line.carry ((int) s.bytes.size(), s.timeMs()) });
    }

    return cable;
}

