// The audio block with MIDI, host program and parameter changes and the clock running, with and
// without the editor open; the same blocks in real time on fresh real-time threads in turn (each
// starting with a first block) beside a streaming receive and a host saving its project, with the
// audio threads' lock waits counted, and beside a transmit and a thru stream sent flat out (also
// beside a CPU hog), with the audio threads' waits in the sender's hand-over counted and the longest
// hand-over; and the parsing of an all-banks transfer.
#include "core/TimedMidiSender.h"
#include "core/VorlanAudioProcessor.h"
#include "tests/allocations/AllocationCounter.h"
#include "tests/support/FakePlatform.h"
#include "tests/support/FakePorts.h"
#include "model/PackedData.h"
#include "tests/support/ScriptedPlayHead.h"
#include "window/VorlanAudioProcessorEditor.h"

#include <benchmark/benchmark.h>

#include <dlfcn.h>
#include <pthread.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <functional>
#include <thread>

JUCE_BEGIN_IGNORE_WARNINGS_GCC_LIKE ("-Wdeprecated-declarations")

// Every mutex of the program (the framework's and the plug-in's) is taken through these, so on the
// thread that plays the host's audio thread each acquisition that finds its mutex held by another
// thread, and so waits, is counted: those of the controller state's lock apart from all others.
// The state lock's tries that find it held count too: each leaves work for a later block.
namespace lockWaits
{
thread_local bool counted = false;
std::atomic<const void*> stateLock { nullptr };
std::atomic<long> onStateLock { 0 }, onOtherLocks { 0 }, stateLockTriesRefused { 0 };

void reset()
{
    onStateLock = 0;
    onOtherLocks = 0;
    stateLockTriesRefused = 0;
}

using MutexCall = int (*) (pthread_mutex_t*);

// The C library's own function of that name.
MutexCall libraryCall (std::atomic<MutexCall>& call, const char* name)
{
    auto found = call.load();

    if (found == nullptr)
    {
        found = reinterpret_cast<MutexCall> (dlsym (RTLD_NEXT, name));
        call = found;
    }

    return found;
}

std::atomic<MutexCall> systemLock { nullptr }, systemTryLock { nullptr };
}

extern "C"
{
int pthread_mutex_lock (pthread_mutex_t* mutex) noexcept
{
    if (lockWaits::counted)
    {
        if (lockWaits::libraryCall (lockWaits::systemTryLock, "pthread_mutex_trylock") (mutex) == 0)
            return 0;

        ++(mutex == lockWaits::stateLock.load() ? lockWaits::onStateLock : lockWaits::onOtherLocks);
    }

    return lockWaits::libraryCall (lockWaits::systemLock, "pthread_mutex_lock") (mutex);
}

int pthread_mutex_trylock (pthread_mutex_t* mutex) noexcept
{
    const auto result = lockWaits::libraryCall (lockWaits::systemTryLock, "pthread_mutex_trylock") (mutex);

    if (lockWaits::counted && result == EBUSY && mutex == lockWaits::stateLock.load())
        ++lockWaits::stateLockTriesRefused;

    return result;
}
}

namespace
{
struct Rig
{
    // With timed senders, what goes to the synthesizer passes the system's own sender, as with a
    // real output.
    explicit Rig (bool timedSenders = false)
    {
        platform.midi.recordSends = false;
        platform.midi.timedSenders = timedSenders;
        openFakePorts (state, platform, true);
    }

    juce::ScopedJuceInitialiser_GUI juce;
    FakePlatform platform;
    VorlanAudioProcessor processor { platform };
    MidiCntrState& state = processor.controllerState;
};

// Notes, controllers and bends; a bank select and a program change that each select anew.
void fillHostMidi (juce::MidiBuffer& midi, int block)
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
}

// One block with its parameter changes (which VST3 hosts make on the audio thread between
// blocks) and its host MIDI, the transport playing on from ppq.
void runBlock (VorlanAudioProcessor& processor, ScriptedPlayHead& head, juce::AudioBuffer<float>& audio,
               juce::MidiBuffer& midi, int block, double& ppq)
{
    for (int i = 0; i < 4; ++i)
        processor.setParameter ((block + 37 * i) % 192, (float) ((block + i) % 11) / 10.0f);

    head.set (ppq, 120.0, true);
    midi.clear();
    fillHostMidi (midi, block);
    processor.processBlock (audio, midi);
    ppq += audio.getNumSamples() * 2.0 / processor.getSampleRate();
}

// What the synthesizer sends for all four banks: 512 program dumps and 512 names.
struct ReplyStream
{
    std::vector<juce::MidiMessage> messages;
    size_t cableBytes = 0;
};

ReplyStream allBanksReplyStream()
{
    ReplyStream stream;
    const auto add = [&] (std::initializer_list<juce::uint8> head, const juce::Array<juce::uint8>& tail)
    {
        juce::Array<juce::uint8> bytes (SysexProtocol::header, SysexProtocol::headerSize);
        bytes.addArray (head);
        bytes.addArray (tail);
        bytes.add (0xF7);
        stream.messages.emplace_back (bytes.getRawDataPointer(), bytes.size());
        stream.cableBytes += (size_t) bytes.size();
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

    return stream;
}

// An all-banks receive as the transfer starts it: the flags set and the first slot asked for.
void startAllBanksReceive (MidiCntrState& state)
{
    state.transferBusy = true;
    state.transferToBanks = true;
    state.transferOp = 7;
    state.sendRequest (0x05, 0, 0);
}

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

    const auto run = [&] (int block) { runBlock (rig.processor, head, audio, midi, block, ppq); };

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

using Clock = std::chrono::steady_clock;
constexpr int realTimeSamples = 256, realTimeWarmUp = 50, realTimeBlocks = 1000, threadBlocks = 100;
constexpr double realTimeRate = 48000.0;

// The hand-overs of messages to the timed sender on the thread that plays the host's audio thread,
// over the counted blocks: the longest, and how many took over 20 us (a few hundred times as long
// as one normally takes).
namespace handOvers
{
thread_local bool timed = false;
thread_local Clock::time_point started;
Clock::duration longest {};
long slow = 0;

void reset()
{
    longest = {};
    slow = 0;
}

void watch (bool starting)
{
    if (! timed)
        return;

    if (starting)
    {
        started = Clock::now();
        return;
    }

    const auto took = Clock::now() - started;
    longest = std::max (longest, took);
    slow += took > std::chrono::microseconds (20) ? 1 : 0;
}
}

// The processor ready for blocks of realTimeSamples with the clock running, the editor open when
// asked; what goes to the synthesizer passes the system's own timed sender.
struct RealTimeRig : Rig
{
    explicit RealTimeRig (bool editorOpen) : Rig (true)
    {
        if (editorOpen)
            editor.reset (processor.createEditor());

        processor.setPlayHead (&head);
        processor.setRateAndBufferSizeDetails (realTimeRate, realTimeSamples);
        state.clockSwitch = true;
        state.latencyPreset = MidiCntrState::smallPreset;
        processor.prepareToPlay (realTimeRate, realTimeSamples);
        lockWaits::stateLock = &state.stateLock;
        handOvers::reset();
        platform.midi.aroundHandOver = handOvers::watch;
    }

    std::unique_ptr<juce::AudioProcessorEditor> editor;
    ScriptedPlayHead head;
};

// The calling thread at the highest SCHED_FIFO priority, as hosts run their audio threads; false
// where the system refuses it.
bool takeRealTimePriority()
{
    sched_param parameter {};
    parameter.sched_priority = sched_get_priority_max (SCHED_FIFO);
    return pthread_setschedparam (pthread_self(), SCHED_FIFO, &parameter) == 0;
}

struct AudioThreadRun
{
    Clock::duration longestBlock {};
    bool realTimePriority = true;
};

// The host's audio pool: after a warm-up, realTimeBlocks blocks at their real pace, each with its
// parameter changes and host MIDI, on fresh threads of threadBlocks blocks each (at real-time
// priority when asked and allowed), as a host that moves an instance between its worker threads;
// so each thread's first calls are the parameter changes of its first block. The mutex waits and
// hand-overs are counted over those blocks only. Meanwhile the calling thread plays the host's
// message thread: the message loop, with messageThreadTurn between its turns.
AudioThreadRun playBlocksInRealTime (RealTimeRig& rig, bool askRealTime, const std::function<void()>& messageThreadTurn)
{
    const auto blockTime = std::chrono::duration_cast<Clock::duration> (std::chrono::duration<double> (realTimeSamples / realTimeRate));
    AudioThreadRun run;
    std::atomic<bool> done { false };
    double ppq = 0.0;
    int block = 0;
    auto due = Clock::now();

    const auto blocksOnAFreshThread = [&] (int count, bool counted)
    {
        std::thread ([&]
        {
            const auto realTime = askRealTime && takeRealTimePriority();
            run.realTimePriority = run.realTimePriority && realTime;
            juce::AudioBuffer<float> buffer (2, realTimeSamples);
            juce::MidiBuffer midi;
            midi.ensureSize (4096);
            lockWaits::counted = counted;
            handOvers::timed = counted;

            for (const auto end = block + count; block < end; ++block)
            {
                const auto start = Clock::now();
                runBlock (rig.processor, rig.head, buffer, midi, block, ppq);

                if (counted)
                    run.longestBlock = std::max (run.longestBlock, Clock::now() - start);

                due += blockTime;
                std::this_thread::sleep_until (due);
            }

            lockWaits::counted = false;
            handOvers::timed = false;
        }).join();
    };

    std::thread pool ([&]
    {
        blocksOnAFreshThread (realTimeWarmUp, false);
        lockWaits::reset();

        for (int counted = 0; counted < realTimeBlocks; counted += threadBlocks)
            blocksOnAFreshThread (threadBlocks, true);

        done = true;
    });

    while (! done)
    {
        messageThreadTurn();
        juce::MessageManager::getInstance()->runDispatchLoopUntil (5);
    }

    pool.join();
    return run;
}

double perThousandBlocks (long count)
{
    return 1000.0 * (double) count / (double) realTimeBlocks;
}

void reportAudioThreadRun (benchmark::State& bench, const AudioThreadRun& run)
{
    bench.counters["state_lock_waits_per_1000_blocks"] = perThousandBlocks (lockWaits::onStateLock);
    bench.counters["other_lock_waits_per_1000_blocks"] = perThousandBlocks (lockWaits::onOtherLocks);
    bench.counters["state_lock_tries_refused_per_1000_blocks"] = perThousandBlocks (lockWaits::stateLockTriesRefused);
    bench.counters["longest_block_us"] = std::chrono::duration<double, std::micro> (run.longestBlock).count();
    bench.counters["block_length_us"] = 1.0e6 * realTimeSamples / realTimeRate;
    bench.counters["first_blocks"] = realTimeBlocks / threadBlocks;
    bench.counters["audio_thread_fifo"] = run.realTimePriority ? 1.0 : 0.0;
}

// The blocks at their real pace at real-time priority, first blocks of fresh threads among them,
// while the MIDI input thread streams an all-banks receive and the message thread saves the host's
// project every 100 ms (and, with the editor open, runs the window). Counted on the audio threads
// per 1000 blocks: waits for a mutex another thread held (the state lock's and any other's) and the
// state lock's tries that found it held; and the longest block.
void blocksBesideAReceiveAndStateSaves (benchmark::State& bench, bool editorOpen)
{
    RealTimeRig rig (editorOpen);
    const auto stream = allBanksReplyStream();
    auto* input = rig.platform.midi.input ("id1");
    AudioThreadRun run;

    for (auto _ : bench)
    {
        std::atomic<bool> receiving { true };

        std::thread receive ([&]
        {
            while (receiving)
            {
                startAllBanksReceive (rig.state);
                for (size_t i = 0; i < stream.messages.size() && receiving; ++i)
                    input->deliver (stream.messages[i]);
            }
        });

        // The project saved every 100 ms.
        auto saveDue = Clock::now();
        run = playBlocksInRealTime (rig, true, [&]
        {
            if (Clock::now() < saveDue)
                return;

            juce::MemoryBlock project;
            rig.processor.getStateInformation (project);
            benchmark::DoNotOptimize (project.getData());
            saveDue += std::chrono::milliseconds (100);
        });

        receiving = false;
        receive.join();
    }

    reportAudioThreadRun (bench, run);
}

// Two threads sending to the output as fast as they can until they go: program dumps, as a bank
// transmit does, and short messages, as a thru stream does.
class FlatOutSenders
{
public:
    explicit FlatOutSenders (MIDI_PORTS_Control& ports)
        : transmit ([this, &ports] { sendDumps (ports); }), thru ([this, &ports] { sendNotes (ports); })
    {
    }

    ~FlatOutSenders()
    {
        running = false;
        transmit.join();
        thru.join();
    }

private:
    void sendDumps (MIDI_PORTS_Control& ports)
    {
        std::array<juce::uint8, 228> dump {};
        dump.front() = 0xF0;
        dump.back() = 0xF7;
        juce::MidiBuffer buffer;
        buffer.addEvent (dump.data(), (int) dump.size(), 0);

        while (running)
            ports.sendBlock (MidiOrigin::window, buffer, juce::Time::getMillisecondCounterHiRes(), 1000.0);
    }

    void sendNotes (MIDI_PORTS_Control& ports)
    {
        for (juce::uint8 note = 0; running; note = (juce::uint8) ((note + 1) & 0x7F))
        {
            const juce::uint8 message[] { 0x90, note, 100 };
            ports.sendMessageAt (MidiOrigin::hostPlay, message, 3, juce::Time::getMillisecondCounterHiRes());
        }
    }

    std::atomic<bool> running { true };
    std::thread transmit, thru;
};

// A thread spinning on each core until it goes, or for a minute at most.
class CpuHog
{
public:
    CpuHog()
    {
        const auto cores = std::max (1u, std::thread::hardware_concurrency());
        const auto end = Clock::now() + std::chrono::minutes (1);

        for (unsigned int core = 0; core < cores; ++core)
        {
            spinners.emplace_back ([this, end] { while (running && Clock::now() < end) {} });

            cpu_set_t one;
            CPU_ZERO (&one);
            CPU_SET (core, &one);
            pthread_setaffinity_np (spinners.back().native_handle(), sizeof (one), &one);
        }
    }

    ~CpuHog()
    {
        running = false;
        for (auto& spinner : spinners)
            spinner.join();
    }

private:
    std::atomic<bool> running { true };
    std::vector<std::thread> spinners;
};

// The blocks at their real pace at real-time priority, first blocks of fresh threads among them,
// with thru to the synthesizer on, while a transmit and a thru stream are sent flat out to the same
// output from two other threads (and, when asked, beside a thread spinning on every core). Counted
// on the audio threads: as above, and their waits or spins for another thread in the sender's
// hand-over per 1000 blocks, and the longest hand-over.
void blocksBesideFlatOutSenders (benchmark::State& bench, bool editorOpen, bool besideCpuHog)
{
    RealTimeRig rig (editorOpen);
    rig.state.thruHostToOut = true;
    auto* output = rig.platform.midi.output ("id1");
    AudioThreadRun run;
    long waits = 0;

    for (auto _ : bench)
    {
        const FlatOutSenders senders (*rig.state.portControl);
        const auto hog = besideCpuHog ? std::make_unique<CpuHog>() : nullptr;
        const auto waitsBefore = output->audioThreadWaitsInSender();
        run = playBlocksInRealTime (rig, true, [] {});
        waits = output->audioThreadWaitsInSender() - waitsBefore;
    }

    reportAudioThreadRun (bench, run);
    bench.counters["sender_waits_per_1000_blocks"] = perThousandBlocks (waits);
    bench.counters["longest_hand_over_us"] = std::chrono::duration<double, std::micro> (handOvers::longest).count();
    bench.counters["slow_hand_overs_per_1000_blocks"] = perThousandBlocks (handOvers::slow);
}

void parseAllBanksReplyStream (benchmark::State& bench)
{
    Rig rig;
    const auto stream = allBanksReplyStream();

    long rounds = 0;
    const auto before = allocationsOnThisThread();
    const auto start = std::chrono::steady_clock::now();

    for (auto _ : bench)
    {
        startAllBanksReceive (rig.state);
        for (const auto& message : stream.messages)
            rig.state.handleIncomingMidiMessage (nullptr, message);
        ++rounds;
    }

    const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
    const auto cableSeconds = (double) stream.cableBytes * 10.0 / 31250.0;   // 10 bits a byte on the cable
    bench.counters["stream_bytes"] = (double) stream.cableBytes;
    bench.counters["cable_seconds"] = cableSeconds;
    bench.counters["share_of_cable_time_pct"] = 100.0 * elapsed.count() / (double) rounds / cableSeconds;
    bench.counters["allocs_per_message"] = (double) (allocationsOnThisThread() - before) / (double) rounds / (double) stream.messages.size();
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
// One run each of a thousand real-time blocks (about 5.3 s).
BENCHMARK_CAPTURE (blocksBesideAReceiveAndStateSaves, noEditor, false)->Unit (benchmark::kMillisecond)->Iterations (1);
BENCHMARK_CAPTURE (blocksBesideAReceiveAndStateSaves, editorOpen, true)->Unit (benchmark::kMillisecond)->Iterations (1);
BENCHMARK_CAPTURE (blocksBesideFlatOutSenders, noEditor, false, false)->Unit (benchmark::kMillisecond)->Iterations (1);
BENCHMARK_CAPTURE (blocksBesideFlatOutSenders, editorOpen, true, false)->Unit (benchmark::kMillisecond)->Iterations (1);
BENCHMARK_CAPTURE (blocksBesideFlatOutSenders, noEditorBesideCpuHog, false, true)->Unit (benchmark::kMillisecond)->Iterations (1);
BENCHMARK_CAPTURE (blocksBesideFlatOutSenders, editorOpenBesideCpuHog, true, true)->Unit (benchmark::kMillisecond)->Iterations (1);
BENCHMARK (parseAllBanksReplyStream)->Unit (benchmark::kMillisecond);
BENCHMARK (timedSenderHandOver)->Unit (benchmark::kMicrosecond);
BENCHMARK_MAIN();

JUCE_END_IGNORE_WARNINGS_GCC_LIKE
