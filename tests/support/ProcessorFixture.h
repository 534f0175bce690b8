#pragma once

#include "core/VorlanAudioProcessor.h"
#include "tests/support/FakePlatform.h"
#include "tests/support/FakePorts.h"
#include "tests/support/RecordingListener.h"

#include <gtest/gtest.h>

#include <algorithm>

// A processor on a fake platform, prepared at 48 kHz with its first fake output open, that runs
// blocks of host MIDI and records what reaches the synthesizer and the controller events.
struct ProcessorFixture : ::testing::Test
{
    using Bytes = std::vector<juce::uint8>;
    using Codes = juce::Array<juce::uint32>;
    using TimedMidi = std::vector<std::pair<int, Bytes>>;

    ProcessorFixture()
    {
        openFakePorts (state, platform, false);
        prepare (48000.0);
    }

    FakePlatform platform;
    VorlanAudioProcessor processor { platform };
    MidiCntrState& state = processor.controllerState;
    RecordingStateListener events { state };

    void prepare (double rate)
    {
        processor.setRateAndBufferSizeDetails (rate, 512);
        processor.prepareToPlay (rate, 512);
    }

    // One block with the given host MIDI (offset, bytes); returns the MIDI the host gets back.
    TimedMidi run (const TimedMidi& in, int samples = 512)
    {
        juce::AudioBuffer<float> audio (2, samples);
        audio.clear();
        juce::MidiBuffer midi;
        for (const auto& [offset, bytes] : in)
            midi.addEvent (bytes.data(), (int) bytes.size(), offset);

        processor.processBlock (audio, midi);

        TimedMidi out;
        for (const auto metadata : midi)
            out.push_back ({ metadata.samplePosition, { metadata.data, metadata.data + metadata.numBytes } });
        return out;
    }

    std::vector<FakeMidiBackend::Sent> toSynth() { return platform.midi.output ("id1")->take(); }

    // What the synthesizer hears: the sender sends in time order, equal times in the order given.
    static std::vector<FakeMidiBackend::Sent> inCableOrder (std::vector<FakeMidiBackend::Sent> sent)
    {
        std::stable_sort (sent.begin(), sent.end(), [] (const auto& a, const auto& b) { return a.timeMs() < b.timeMs(); });
        return sent;
    }

    static std::vector<Bytes> bytesOf (const std::vector<FakeMidiBackend::Sent>& sent)
    {
        std::vector<Bytes> all;
        for (const auto& s : sent)
            all.push_back (s.bytes);
        return all;
    }
};
