// The audio block with MIDI, host program and parameter changes and the clock running, with and
// without the editor open, and the parsing of an all-banks transfer.
#include "core/TimedMidiSender.h"
#include "core/VorlanAudioProcessor.h"
#include "tests/allocations/AllocationCounter.h"
#include "tests/support/FakePlatform.h"
#include "tests/support/FakePorts.h"
#include "model/PackedData.h"
#include "tests/support/ScriptedPlayHead.h"
#include "window/VorlanAudioProcessorEditor.h"

#include <benchmark/benchmark.h>

#include <chrono>

JUCE_BEGIN_IGNORE_WARNINGS_GCC_LIKE ("-Wdeprecated-declarations")

namespace
{
struct Rig
{
    Rig()
    {
        platform.midi.recordSends = false;
        openFakePorts (state, platform, true);
    }

    juce::ScopedJuceInitialiser_GUI juce;
    FakePlatform platform;
    VorlanAudioProcessor processor { platform };
    MidiCntrState& state = processor.controllerState;
};

// With the editor open its main component listens to the controller state, and the message thread
// runs between blocks as a host's does beside its audio thread; only the blocks are timed and counted.
void processBlockWithClockAndMidi (benchmark::State& bench, bool editorOpen)
{
    constexpr int samples = 512;
    constexpr double rate = 48000.0;
    Rig rig;
    std::unique_ptr<juce::AudioProcessorEditor> editor (editorOpen ? rig.processor.createEditor() : nullptr);
    ScriptedPlayHead head;
    rig.processor.setPlayHead (&head);
    rig.processor.setRateAndBufferSizeDetails (rate, samples);
    rig.processor.prepareToPlay (rate, samples);
    rig.state.clockSwitch = true;
    rig.state.latencyPreset = MidiCntrState::smallPreset;
    rig.processor.prepareToPlay (rate, samples);

    juce::AudioBuffer<float> audio (2, samples);
    juce::MidiBuffer midi;
    midi.ensureSize (4096);
    double ppq = 0.0;

    // Notes, controllers and bends; a bank select and a program change that each select anew; and
    // parameter changes, which VST3 hosts make on the audio thread between blocks.
    const auto fill = [&midi] (int block)
    {
        for (int i = 0; i < 4; ++i)
        {
            midi.addEvent (juce::MidiMessage::noteOn (1, 48 + (block + i) % 24, (juce::uint8) 100), i * 100);
            midi.addEvent (juce::MidiMessage::noteOff (1, 48 + (block + i + 12) % 24), i * 100 + 50);
            midi.addEvent (juce::MidiMessage::controllerEvent (1, 74, (block + i) % 128), i * 100 + 20);
        }
        for (int i = 0; i < 8; ++i)
            midi.addEvent (juce::MidiMessage::pitchWheel (1, 8192 + 256 * i), i * 60);
        midi.addEvent (juce::MidiMessage::controllerEvent (1, 32, block % 4), 30);
        midi.addEvent (juce::MidiMessage::programChange (1, block % 128), 31);
    };

    const auto run = [&] (int block)
    {
        for (int i = 0; i < 4; ++i)
            rig.processor.setParameter ((block + 37 * i) % 192, (float) ((block + i) % 11) / 10.0f);

        head.set (ppq, 120.0, true);
        midi.clear();
        fill (block);
        rig.processor.processBlock (audio, midi);
        ppq += samples * 2.0 / rate;
    };

    // One turn of the message loop: a message waiting, or a millisecond's sleep.
    const auto runMessageThread = [&editor]
    {
        if (editor != nullptr)
            juce::MessageManager::getInstance()->runDispatchLoopUntil (0);
    };

    for (int i = 0; i < 100; ++i)   // steady state: buffers have grown to what they need
    {
        run (i);
        runMessageThread();
    }

    long blocks = 0, allocations = 0;
    std::chrono::duration<double> elapsed {};

    for (auto _ : bench)
    {
        const auto before = allocationsOnThisThread();
        const auto start = std::chrono::steady_clock::now();
        run ((int) blocks++);
        elapsed += std::chrono::steady_clock::now() - start;
        allocations += allocationsOnThisThread() - before;

        if (editor != nullptr)
        {
            bench.PauseTiming();
            runMessageThread();
            bench.ResumeTiming();
        }
    }

    const auto perBlock = elapsed.count() / (double) blocks;
    bench.counters["allocs_per_block"] = (double) allocations / (double) blocks;
    bench.counters["share_of_realtime_pct"] = 100.0 * perBlock / (samples / rate);
    bench.counters["midi_to_synth"] = (double) rig.platform.midi.output ("id1")->messageCount();
}

void parseAllBanksReplyStream (benchmark::State& bench)
{
    Rig rig;

    // What the synthesizer sends for all four banks: 512 program dumps and 512 names.
    std::vector<juce::MidiMessage> stream;
    size_t cableBytes = 0;
    const auto add = [&] (std::initializer_list<juce::uint8> head, const juce::Array<juce::uint8>& tail)
    {
        juce::Array<juce::uint8> bytes (SysexProtocol::header, SysexProtocol::headerSize);
        bytes.addArray (head);
        bytes.addArray (tail);
        bytes.add (0xF7);
        stream.emplace_back (bytes.getRawDataPointer(), bytes.size());
        cableBytes += (size_t) bytes.size();
    };

    std::array<juce::uint8, 192> data {};
    juce::Array<juce::uint8> name;
    for (int i = 0; i < 16; ++i)
        name.add ((juce::uint8) ('A' + i));

    for (juce::uint8 bank = 0; bank < 4; ++bank)
    {
        for (juce::uint8 slot = 0; slot < 128; ++slot)
        {
            for (size_t i = 0; i < data.size(); ++i)
                data[i] = (juce::uint8) ((size_t) (bank * 37 + slot * 11) + i * 3);
            add ({ 0x02, bank, slot }, PackedData::pack (data.data(), (int) data.size()));
        }
        for (juce::uint8 slot = 0; slot < 128; ++slot)
            add ({ 0x11, bank, slot }, name);
    }

    long rounds = 0;
    const auto before = allocationsOnThisThread();
    const auto start = std::chrono::steady_clock::now();

    for (auto _ : bench)
    {
        rig.state.transferBusy = true;
        rig.state.transferToBanks = true;
        rig.state.transferOp = 7;
        rig.state.sendRequest (0x05, 0, 0);
        for (const auto& message : stream)
            rig.state.handleIncomingMidiMessage (nullptr, message);
        ++rounds;
    }

    const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
    const auto cableSeconds = (double) cableBytes * 10.0 / 31250.0;   // 10 bits a byte on the cable
    bench.counters["stream_bytes"] = (double) cableBytes;
    bench.counters["cable_seconds"] = cableSeconds;
    bench.counters["share_of_cable_time_pct"] = 100.0 * elapsed.count() / (double) rounds / cableSeconds;
    bench.counters["allocs_per_message"] = (double) (allocationsOnThisThread() - before) / (double) rounds / (double) stream.size();
}

// The path the system's outputs take: a block of thru and clock handed to the timed sender.
void timedSenderHandOver (benchmark::State& bench)
{
    TimedMidiSender sender ([] (const juce::MidiMessage&) {});
    juce::MidiBuffer block;
    block.ensureSize (1024);
    for (int i = 0; i < 16; ++i)
        block.addEvent (juce::MidiMessage::noteOn (1, 40 + i, (juce::uint8) 100), i * 32);

    long rounds = 0;
    const auto before = allocationsOnThisThread();

    for (auto _ : bench)
    {
        sender.send (block, juce::Time::getMillisecondCounterHiRes(), 48000.0);
        ++rounds;
    }

    bench.counters["allocs_per_block"] = (double) (allocationsOnThisThread() - before) / (double) rounds;
}
}

BENCHMARK_CAPTURE (processBlockWithClockAndMidi, noEditor, false)->Unit (benchmark::kMicrosecond);
// A thousand blocks: each waits a turn of the message loop.
BENCHMARK_CAPTURE (processBlockWithClockAndMidi, editorOpen, true)->Unit (benchmark::kMicrosecond)->Iterations (1000);
BENCHMARK (parseAllBanksReplyStream)->Unit (benchmark::kMillisecond);
BENCHMARK (timedSenderHandOver)->Unit (benchmark::kMicrosecond);
BENCHMARK_MAIN();

JUCE_END_IGNORE_WARNINGS_GCC_LIKE
