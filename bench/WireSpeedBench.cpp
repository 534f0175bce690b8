// Bank receives and transmits over a cable that carries 31,250 baud each way, against the time the
// cable alone takes: the real timed sender and MIDI threads on one side, on the other a
// synthesizer on a thread of its own that takes in and sends out each byte in its 320 us. Rows
// beside a host that plays through the plug-in give a transfer's time against the idle one, and
// how late the host's messages reach the synthesizer during a transmit: notes at a latency of
// 20 ms, notes and controllers filling about half of the cable at 20 ms, a program change every
// 100 ms at 138 ms, and streams of channel pressure or pitch bend at 20 ms, whose rows give the
// transmit's time against its floor: the idle time over the share of the cable left free. A row
// whose transfer did not finish says so instead.
#include "core/BankTransmitter.h"
#include "core/TimedMidiSender.h"
#include "core/VorlanAudioProcessor.h"
#include "model/PackedData.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <deque>
#include <functional>
#include <string>
#include <thread>

namespace
{
constexpr double byteMs = 10.0 * 1000.0 / 31250.0;   // 10 bits a byte

double nowMs() { return juce::Time::getMillisecondCounterHiRes(); }

void waitUntil (double ms)
{
    const auto left = ms - nowMs();
    if (left > 0.0)
        std::this_thread::sleep_for (std::chrono::duration<double, std::milli> (left));
}

// The synthesizer's end of the cable. Its line in reads each byte when its time has come, its
// line out sends each byte in turn; it answers program requests (05) with a program dump and
// name requests (10) with the name, and counts the program dumps it is sent.
class CableSynth : private juce::Thread
{
public:
    CableSynth() : juce::Thread ("cable synth") { startThread(); }
    ~CableSynth() override { stopThread (2000); }

    // Sender thread: a message leaves the computer now.
    void arrive (const juce::MidiMessage& message)
    {
        const juce::ScopedLock sl (lock);
        inbox.push_back ({ nowMs(), { message.getRawData(), message.getRawData() + message.getRawDataSize() } });
        wake.signal();
    }

    void connect (juce::MidiInputCallback* callback) { input = callback; }

    // Bench thread: starts counting again.
    void reset()
    {
        dumpsIn = 0;
        lastByteIn = 0.0;
        lastDumpIn = 0.0;
        lastReplyDone = 0.0;
        bytesCarried = 0;
        const juce::ScopedLock sl (lock);
        hostStarts.clear();
    }

    // When the first byte of each of the host's channel messages went onto the line in, in the
    // order they came.
    std::vector<double> hostMessagesSoFar()
    {
        const juce::ScopedLock sl (lock);
        return hostStarts;
    }

    std::atomic<int> dumpsIn { 0 };
    std::atomic<double> lastByteIn { 0.0 }, lastDumpIn { 0.0 }, lastReplyDone { 0.0 };
    std::atomic<long> bytesCarried { 0 };

private:
    struct Arrival { double atMs; std::vector<juce::uint8> bytes; };

    void run() override
    {
        while (! threadShouldExit())
        {
            std::deque<Arrival> batch;
            {
                const juce::ScopedLock sl (lock);
                batch.swap (inbox);
            }

            if (batch.empty())
            {
                wake.wait (5);
                continue;
            }

            for (const auto& a : batch)
                take (a);
        }
    }

    void take (const Arrival& a)
    {
        // The line in: byte after byte, never before the one before it is in.
        const auto start = std::max (a.atMs, lineInFree);

        if (a.bytes.size() <= 3 && a.bytes[0] >= 0x80 && a.bytes[0] < 0xF0)
        {
            const juce::ScopedLock sl (lock);
            hostStarts.push_back (start);
        }

        for (size_t i = 1; i <= a.bytes.size(); ++i)
            waitUntil (start + (double) i * byteMs);
        lineInFree = start + (double) a.bytes.size() * byteMs;
        lastByteIn = lineInFree;
        bytesCarried += (long) a.bytes.size();

        if (a.bytes.size() == (size_t) BankTransmitter::dumpSize && a.bytes[4] == 0x02)
        {
            lastDumpIn = lineInFree;
            ++dumpsIn;
        }

        if (const auto reply = answer (a.bytes); ! reply.empty())
            send (reply);
    }

    void send (const std::vector<juce::uint8>& reply)
    {
        const auto start = std::max (nowMs(), lineOutFree);
        for (size_t i = 1; i <= reply.size(); ++i)
            waitUntil (start + (double) i * byteMs);
        lineOutFree = start + (double) reply.size() * byteMs;
        bytesCarried += (long) reply.size();

        if (auto* callback = input.load())
            callback->handleIncomingMidiMessage (nullptr, juce::MidiMessage (reply.data(), (int) reply.size()));
        lastReplyDone = nowMs();
    }

    static std::vector<juce::uint8> answer (const std::vector<juce::uint8>& r)
    {
        if (r.size() != 8 || r[0] != 0xF0)
            return {};

        const auto bank = r[5], slot = r[6];
        juce::Array<juce::uint8> body;

        if (r[4] == 0x05)
        {
            std::array<juce::uint8, 192> program {};
            for (size_t i = 0; i < program.size(); ++i)
                program[i] = (juce::uint8) ((bank * 37 + slot * 11 + (int) i * 3) & 0x7F);
            body.add (0x02, bank, slot);
            body.addArray (PackedData::pack (program.data(), (int) program.size()));
        }
        else if (r[4] == 0x10)
        {
            body.add (0x11, bank, slot);
            for (int i = 0; i < 16; ++i)
                body.add ((juce::uint8) ('A' + i));
        }
        else
        {
            return {};
        }

        std::vector<juce::uint8> framed (SysexProtocol::header, SysexProtocol::header + SysexProtocol::headerSize);
        framed.insert (framed.end(), body.begin(), body.end());
        framed.push_back (0xF7);
        return framed;
    }

    juce::CriticalSection lock;
    std::deque<Arrival> inbox;
    std::vector<double> hostStarts;   // under lock
    juce::WaitableEvent wake;
    std::atomic<juce::MidiInputCallback*> input { nullptr };
    double lineInFree = 0.0, lineOutFree = 0.0;   // synth thread only
};

// The computer's end: one input and one output, the output sent by the plug-in's timed sender.
class CableBackend final : public MidiBackend
{
public:
    explicit CableBackend (CableSynth& s) : synth (s) {}

    juce::Array<juce::MidiDeviceInfo> availableDevices (bool) override
    {
        return { juce::MidiDeviceInfo ("Cable", "cable") };
    }

    std::unique_ptr<Input> openInput (const juce::String&, juce::MidiInputCallback& callback) override
    {
        return std::make_unique<CableInput> (synth, callback);
    }

    std::unique_ptr<Output> openOutput (const juce::String&) override { return std::make_unique<CableOutput> (synth); }

private:
    class CableInput final : public Input
    {
    public:
        CableInput (CableSynth& s, juce::MidiInputCallback& c) : synth (s), callback (c) {}
        ~CableInput() override { stop(); }
        void start() override { synth.connect (&callback); }
        void stop() override  { synth.connect (nullptr); }

    private:
        CableSynth& synth;
        juce::MidiInputCallback& callback;
    };

    class CableOutput final : public Output
    {
    public:
        explicit CableOutput (CableSynth& s) : sender ([&s] (const juce::MidiMessage& m) { s.arrive (m); }) {}

        int sendBlockOfMessages (const juce::MidiBuffer& buffer, double startMs, double samplesPerSecond,
                                 MidiOrigin origin, double delayMs) override
        {
            return sender.send (buffer, startMs, samplesPerSecond, origin, delayMs);
        }

        bool sendMessageAt (const juce::uint8* data, int size, double timeMs, MidiOrigin origin, double delayMs) override
        {
            return sender.send (data, size, timeMs, origin, delayMs);
        }

        bool sendTrackedAt (const juce::uint8* data, int size, double timeMs) override
        {
            return sender.sendTracked (data, size, timeMs);
        }

        MidiCable::Departures departures() const override { return sender.departures(); }

        void withdrawTracked() override { sender.withdrawTracked(); }

        int close() override { return sender.close(); }

    private:
        TimedMidiSender sender;
    };

    CableSynth& synth;
};

class CablePlatform final : public Platform
{
public:
    explicit CablePlatform (CableSynth& synth) : backend (synth) {}
    ~CablePlatform() override { folder.deleteRecursively(); }

    std::optional<int> userAreaWidth() const override  { return std::nullopt; }
    bool hostIsLogic() const override                  { return false; }
    juce::uint32 millisecondCounter() const override   { return juce::Time::getMillisecondCounter(); }
    double millisecondCounterHiRes() const override    { return nowMs(); }
    juce::File settingsFolder() const override         { return folder; }
    MidiBackend& midiBackend() override                { return backend; }

private:
    const juce::File folder = juce::File::createTempFile ("-vorlan-wire");
    CableBackend backend;
};

struct Rig
{
    explicit Rig (int latency = 20) : latencyMs (latency)
    {
        for (auto isInput : { true, false })
        {
            state.portControl->updateDeviceList (isInput);
            state.openMidiDevice (isInput, 0);
        }

        processor.setRateAndBufferSizeDetails (sampleRate, blockSize);
        processor.prepareToPlay (sampleRate, blockSize);
        state.thruHostToOut = true;
        state.latencyPreset = MidiCntrState::userPreset;
        state.userDelays[6] = latencyMs;
    }

    static constexpr double sampleRate = 48000.0;
    static constexpr int blockSize = 512;
    const int latencyMs;

    juce::ScopedJuceInitialiser_GUI juce;
    CableSynth synth;
    CablePlatform platform { synth };
    VorlanAudioProcessor processor { platform };
    MidiCntrState& state = processor.controllerState;
};

// What the host plays, one block every 512 samples at 48 kHz.
enum class HostPlays
{
    nothing,
    notes,                // a note-on or a note-off at the start of each block
    halfTheCable,         // a note-on, a note-off and three controllers each block: about 45% of the cable
    programChanges,       // a program change every 100 ms
    pressureStream,       // channel pressure at each whole millisecond of each block: 66% of the cable
    bendStream,           // pitch bend at each whole millisecond of each block: 99% of the cable
    bendEveryMillisecond  // pitch bend every 1 ms, across the blocks: 96% of the cable
};

// A stream that starts again with each block has a message at each of the block's whole
// milliseconds: 11 in its 10.67 ms, 1.031 a millisecond.
int streamMessagesInABlock()
{
    int messages = 0;
    while (messages * Rig::sampleRate / 1000.0 < Rig::blockSize)
        ++messages;
    return messages;
}

// The share of the cable the host leaves free, where it plays a stream: the rest is what its
// messages of a millisecond take there.
double freeShare (HostPlays plays)
{
    const auto blockStreamPerMs = streamMessagesInABlock() * Rig::sampleRate / 1000.0 / Rig::blockSize;

    switch (plays)
    {
        case HostPlays::pressureStream:       return 1.0 - blockStreamPerMs * 2 * byteMs;
        case HostPlays::bendStream:           return 1.0 - blockStreamPerMs * 3 * byteMs;
        case HostPlays::bendEveryMillisecond: return 1.0 - 3 * byteMs;
        case HostPlays::nothing:
        case HostPlays::notes:
        case HostPlays::halfTheCable:
        case HostPlays::programChanges: break;
    }
    return 1.0;
}

// The host's audio thread, in real time, noting when each of its channel messages but program
// changes is due at the synthesizer.
class PlayingHost
{
public:
    PlayingHost (Rig& r, HostPlays p) : rig (r), plays (p) {}
    ~PlayingHost() { stop(); }

    void stop()
    {
        running = false;
        if (thread.joinable())
            thread.join();
    }

    // The bench thread, once stopped: when each message is due, and how long it takes on the cable.
    const std::vector<double>& messagesDue() const { return due; }
    const std::vector<double>& messagesWireMs() const { return wireMs; }

    // How late the host's thread woke for a block, at worst: the blocks it then runs at once
    // bring their messages closer together than the host plays them.
    double worstWakeLateMs() const { return worstWakeLate; }
    double worstBlockMs() const { return worstBlock; }

private:
    void play()
    {
        juce::AudioBuffer<float> audio (2, Rig::blockSize);
        juce::MidiBuffer midi;
        const auto blockMs = 1000.0 * Rig::blockSize / Rig::sampleRate;
        auto next = nowMs();
        auto nextProgramChange = next;
        constexpr int samplesPerMs = (int) Rig::sampleRate / 1000;
        int nextBendSample = 0;   // of the bends every millisecond, counted from the first block

        for (int block = 0; running; ++block)
        {
            waitUntil (next);
            worstWakeLate = std::max (worstWakeLate, nowMs() - next);
            next += blockMs;
            midi.clear();
            const auto dueMs = nowMs() + rig.latencyMs;
            const auto add = [&] (const juce::MidiMessage& m, int position = 0)
            {
                midi.addEvent (m, position);
                if (! m.isProgramChange())
                {
                    due.push_back (dueMs + 1000.0 * position / Rig::sampleRate);
                    wireMs.push_back (m.getRawDataSize() * byteMs);
                }
            };
            const auto eachWholeMillisecond = [&] (const std::function<juce::MidiMessage (int)>& message)
            {
                for (int ms = 0; ms < streamMessagesInABlock(); ++ms)
                    add (message (block * 16 + ms), juce::roundToInt (ms * Rig::sampleRate / 1000.0));
            };

            switch (plays)
            {
                case HostPlays::nothing:
                    break;
                case HostPlays::notes:
                    add (juce::MidiMessage (block % 2 == 0 ? 0x90 : 0x80, 40 + (block / 2) % 40, block % 2 == 0 ? 100 : 0));
                    break;
                case HostPlays::halfTheCable:
                    add (juce::MidiMessage (0x90, 40 + block % 40, 100));
                    add (juce::MidiMessage (0x80, 40 + (block + 39) % 40, 0));
                    for (const auto controller : { 1, 7, 74 })
                        add (juce::MidiMessage::controllerEvent (1, controller, block % 128));
                    break;
                case HostPlays::programChanges:
                    if (nowMs() >= nextProgramChange)
                    {
                        add (juce::MidiMessage::programChange (1, block % 128));
                        nextProgramChange += 100.0;
                    }
                    break;
                case HostPlays::pressureStream:
                    eachWholeMillisecond ([] (int i) { return juce::MidiMessage::channelPressureChange (1, i % 128); });
                    break;
                case HostPlays::bendStream:
                    eachWholeMillisecond ([] (int i) { return juce::MidiMessage::pitchWheel (1, (i * 64) % 16384); });
                    break;
                case HostPlays::bendEveryMillisecond:
                    for (; nextBendSample < (block + 1) * Rig::blockSize; nextBendSample += samplesPerMs)
                        add (juce::MidiMessage::pitchWheel (1, (nextBendSample / samplesPerMs * 64) % 16384),
                             nextBendSample - block * Rig::blockSize);
                    break;
            }

            audio.clear();
            const auto blockStart = nowMs();
            rig.processor.processBlock (audio, midi);
            worstBlock = std::max (worstBlock, nowMs() - blockStart);
        }
    }

    Rig& rig;
    const HostPlays plays;
    std::vector<double> due, wireMs;
    double worstWakeLate = 0.0, worstBlock = 0.0;
    std::atomic<bool> running { true };
    std::thread thread { [this] { play(); } };
};

double idleReceiveOneBankMs = 0.0, idleTransmitOneBankMs = 0.0;   // the idle rows', for the rows beside the host

void report (benchmark::State& bench, double elapsedMs, double wireMs)
{
    bench.SetIterationTime (elapsedMs / 1000.0);
    bench.counters["wire_ms"] = wireMs;
    bench.counters["taken_ms"] = elapsedMs;
    bench.counters["taken_per_wire"] = elapsedMs / wireMs;
}

// A one-bank row's time: the idle row's is kept, a row beside the host gets its share of it, and a
// row beside a stream its share of the floor the free share of the cable allows.
void compareWithIdle (benchmark::State& bench, double takenMs, double& idleMs, HostPlays plays)
{
    if (plays == HostPlays::nothing)
        idleMs = takenMs;
    else if (idleMs > 0.0)
        bench.counters["per_idle"] = takenMs / idleMs;

    if (idleMs > 0.0 && freeShare (plays) < 1.0)
        bench.counters["per_floor"] = takenMs / (idleMs / freeShare (plays));
}

// Banks are received as the window starts it; the synthesizer's replies move it on.
void receive (benchmark::State& bench, int op, HostPlays plays = HostPlays::nothing, int latencyMs = 20)
{
    Rig rig (latencyMs);
    const int banks = op == 7 ? 4 : 1;

    for (auto _ : bench)
    {
        rig.synth.reset();
        std::unique_ptr<PlayingHost> host;
        if (plays != HostPlays::nothing)
            host = std::make_unique<PlayingHost> (rig, plays);

        rig.state.beginTransfer (op, true);
        const auto start = nowMs();
        rig.state.sendRequest (0x05, op == 7 ? 0 : 1, 0);

        while (rig.state.transferBusy && nowMs() - start < 120000.0)
            std::this_thread::sleep_for (std::chrono::milliseconds (2));

        host.reset();
        const auto finished = ! rig.state.transferBusy;
        rig.state.takeEvents();
        const auto bytes = (double) rig.synth.bytesCarried.load();
        const auto taken = rig.synth.lastReplyDone - start;
        if (plays == HostPlays::nothing && bytes != banks * 128.0 * (8 + 228 + 8 + 24))
            bench.SkipWithError ("the transfer did not carry every request and reply");
        report (bench, taken, bytes * byteMs);

        if (! finished)
            bench.SetLabel ("did not finish in 120 s");
        else if (op == 0)
            compareWithIdle (bench, taken, idleReceiveOneBankMs, plays);
    }
}

// How much later the host's messages reached the synthesizer than on a cable of the host's own, at
// worst: there each goes at its time beyond the latency, or once the host's message before it is
// out, so that a burst of the host's own (blocks run at once after its thread woke late) counts
// only as far as the plug-in adds to it. Those still on their way when the host stopped are left out.
void reportHostLateness (benchmark::State& bench, Rig& rig, const PlayingHost& host)
{
    std::this_thread::sleep_for (std::chrono::milliseconds (rig.latencyMs + 200));
    const auto starts = rig.synth.hostMessagesSoFar();
    const auto& due = host.messagesDue();
    const auto& wireMs = host.messagesWireMs();
    double worst = 0.0, ownCableFreeMs = 0.0;
    for (size_t i = 0; i < std::min (starts.size(), due.size()); ++i)
    {
        const auto ownStartMs = std::max (due[i], ownCableFreeMs);
        ownCableFreeMs = ownStartMs + wireMs[i];
        worst = std::max (worst, starts[i] - ownStartMs);
    }
    bench.counters["host_messages"] = (double) due.size();
    bench.counters["worst_host_late_ms"] = worst;
    bench.counters["host_woke_late_ms"] = host.worstWakeLateMs();
    bench.counters["worst_block_ms"] = host.worstBlockMs();
}

// Banks are transmitted as the window's timer moves the transmitter on, every 5 ms.
void transmit (benchmark::State& bench, int banks, HostPlays plays = HostPlays::nothing, int latencyMs = 20)
{
    Rig rig (latencyMs);

    for (auto _ : bench)
    {
        rig.synth.reset();
        std::unique_ptr<PlayingHost> host;
        if (plays != HostPlays::nothing)
            host = std::make_unique<PlayingHost> (rig, plays);

        const auto start = nowMs();
        BankTransmitter transmitter (rig.state, 0, banks - 1);
        // Beside bends every millisecond a transmit takes about 240 s; beside the block's bends,
        // which leave 1% of the cable, it would take about 16 minutes.
        constexpr double giveUpMs = 400000.0;

        while (transmitter.advance() == BankTransmitter::Step::running && nowMs() - start < giveUpMs)
            std::this_thread::sleep_for (std::chrono::milliseconds (5));

        const auto finished = nowMs();
        if (host != nullptr)
            host->stop();

        while (rig.synth.dumpsIn < banks * 128 && nowMs() - start < giveUpMs)
            std::this_thread::sleep_for (std::chrono::milliseconds (5));

        rig.state.takeEvents();
        const auto taken = rig.synth.lastDumpIn - start;
        const auto dumpsOut = rig.synth.dumpsIn.load();
        report (bench, taken, (double) dumpsOut * BankTransmitter::dumpSize * byteMs);
        bench.counters["finished_before_last_out_ms"] = juce::jmax (0.0, rig.synth.lastDumpIn - finished);

        if (dumpsOut < banks * 128)
            bench.SetLabel ("did not finish: " + std::to_string (dumpsOut) + " of " + std::to_string (banks * 128)
                            + " dumps out in " + std::to_string ((int) (giveUpMs / 1000.0)) + " s");
        else if (banks == 1)
            compareWithIdle (bench, taken, idleTransmitOneBankMs, plays);

        if (host != nullptr && plays != HostPlays::programChanges)
            reportHostLateness (bench, rig, *host);
    }
}

void receiveOneBank (benchmark::State& bench)   { receive (bench, 0); }
void receiveAllBanks (benchmark::State& bench)  { receive (bench, 7); }
void transmitOneBank (benchmark::State& bench)  { transmit (bench, 1); }
void transmitAllBanks (benchmark::State& bench) { transmit (bench, 4); }
void receiveOneBankBesideHostNotes (benchmark::State& bench)  { receive (bench, 0, HostPlays::notes); }
void transmitOneBankBesideHostNotes (benchmark::State& bench) { transmit (bench, 1, HostPlays::notes); }
void transmitOneBankBesideHostHalfTheCable (benchmark::State& bench) { transmit (bench, 1, HostPlays::halfTheCable); }
void receiveOneBankBesideHostProgramChanges (benchmark::State& bench)  { receive (bench, 0, HostPlays::programChanges, 138); }
void transmitOneBankBesideHostProgramChanges (benchmark::State& bench) { transmit (bench, 1, HostPlays::programChanges, 138); }
void streamOfPressureBesideTransmitOneBank (benchmark::State& bench) { transmit (bench, 1, HostPlays::pressureStream); }
void streamOfBendsEveryMillisecondBesideTransmitOneBank (benchmark::State& bench)
{
    transmit (bench, 1, HostPlays::bendEveryMillisecond);
}
void streamOfBendsBesideTransmitOneBank (benchmark::State& bench)    { transmit (bench, 1, HostPlays::bendStream); }
} // namespace

BENCHMARK (receiveOneBank)->Iterations (1)->UseManualTime()->Unit (benchmark::kMillisecond);
BENCHMARK (receiveAllBanks)->Iterations (1)->UseManualTime()->Unit (benchmark::kMillisecond);
BENCHMARK (transmitOneBank)->Iterations (1)->UseManualTime()->Unit (benchmark::kMillisecond);
BENCHMARK (transmitAllBanks)->Iterations (1)->UseManualTime()->Unit (benchmark::kMillisecond);
BENCHMARK (receiveOneBankBesideHostNotes)->Iterations (1)->UseManualTime()->Unit (benchmark::kMillisecond);
BENCHMARK (transmitOneBankBesideHostNotes)->Iterations (1)->UseManualTime()->Unit (benchmark::kMillisecond);
BENCHMARK (transmitOneBankBesideHostHalfTheCable)->Iterations (1)->UseManualTime()->Unit (benchmark::kMillisecond);
BENCHMARK (receiveOneBankBesideHostProgramChanges)->Iterations (1)->UseManualTime()->Unit (benchmark::kMillisecond);
BENCHMARK (transmitOneBankBesideHostProgramChanges)->Iterations (1)->UseManualTime()->Unit (benchmark::kMillisecond);
BENCHMARK (streamOfPressureBesideTransmitOneBank)->Iterations (1)->UseManualTime()->Unit (benchmark::kMillisecond);
BENCHMARK (streamOfBendsEveryMillisecondBesideTransmitOneBank)->Iterations (1)->UseManualTime()->Unit (benchmark::kMillisecond);
BENCHMARK (streamOfBendsBesideTransmitOneBank)->Iterations (1)->UseManualTime()->Unit (benchmark::kMillisecond);
BENCHMARK_MAIN();
