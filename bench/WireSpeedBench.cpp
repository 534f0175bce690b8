// Bank receives and transmits over a cable that carries 31,250 baud each way, against the time the
// cable alone takes: the real timed sender and MIDI threads on one side, on the other a
// synthesizer on a thread of its own that takes in and sends out each byte in its 320 us.
#include "core/BankTransmitter.h"
#include "core/MidiCntrState.h"
#include "core/TimedMidiSender.h"
#include "model/PackedData.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <deque>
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
        lastReplyDone = 0.0;
        bytesCarried = 0;
    }

    std::atomic<int> dumpsIn { 0 };
    std::atomic<double> lastByteIn { 0.0 }, lastReplyDone { 0.0 };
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
        for (size_t i = 1; i <= a.bytes.size(); ++i)
            waitUntil (start + (double) i * byteMs);
        lineInFree = start + (double) a.bytes.size() * byteMs;
        lastByteIn = lineInFree;
        bytesCarried += (long) a.bytes.size();

        if (a.bytes.size() == (size_t) BankTransmitter::dumpSize && a.bytes[4] == 0x02)
            ++dumpsIn;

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

        int sendBlockOfMessages (const juce::MidiBuffer& buffer, double startMs, double samplesPerSecond) override
        {
            return sender.send (buffer, startMs, samplesPerSecond);
        }

        bool sendMessageAt (const juce::uint8* data, int size, double timeMs) override
        {
            return sender.send (data, size, timeMs);
        }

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
    Rig()
    {
        for (auto isInput : { true, false })
        {
            state.portControl->updateDeviceList (isInput);
            state.openMidiDevice (isInput, 0);
        }
    }

    juce::ScopedJuceInitialiser_GUI juce;
    CableSynth synth;
    CablePlatform platform { synth };
    MidiCntrState state { platform };
};

void report (benchmark::State& bench, double elapsedMs, double wireMs)
{
    bench.SetIterationTime (elapsedMs / 1000.0);
    bench.counters["wire_ms"] = wireMs;
    bench.counters["taken_ms"] = elapsedMs;
    bench.counters["taken_per_wire"] = elapsedMs / wireMs;
}

// Banks are received as the window starts it; the synthesizer's replies move it on.
void receive (benchmark::State& bench, int op)
{
    Rig rig;
    const int banks = op == 7 ? 4 : 1;

    for (auto _ : bench)
    {
        rig.synth.reset();
        rig.state.transferBusy = true;
        rig.state.transferOp = op;
        rig.state.transferToBanks = true;
        const auto start = nowMs();
        rig.state.sendRequest (0x05, op == 7 ? 0 : 1, 0);

        while (rig.state.transferBusy && nowMs() - start < 120000.0)
            std::this_thread::sleep_for (std::chrono::milliseconds (2));

        rig.state.takeEvents();
        const auto bytes = (double) rig.synth.bytesCarried.load();
        if (bytes != banks * 128.0 * (8 + 228 + 8 + 24))
            bench.SkipWithError ("the transfer did not carry every request and reply");
        report (bench, rig.synth.lastReplyDone - start, bytes * byteMs);
    }
}

// Banks are transmitted as the window's timer moves the transmitter on, every 5 ms.
void transmit (benchmark::State& bench, int banks)
{
    Rig rig;

    for (auto _ : bench)
    {
        rig.synth.reset();
        const auto start = nowMs();
        BankTransmitter transmitter (rig.state, 0, banks - 1);

        while (rig.synth.dumpsIn < banks * 128 && nowMs() - start < 120000.0)
        {
            transmitter.advance();
            std::this_thread::sleep_for (std::chrono::milliseconds (5));
        }

        rig.state.takeEvents();
        report (bench, rig.synth.lastByteIn - start, (double) rig.synth.bytesCarried.load() * byteMs);
    }
}

void receiveOneBank (benchmark::State& bench)   { receive (bench, 0); }
void receiveAllBanks (benchmark::State& bench)  { receive (bench, 7); }
void transmitOneBank (benchmark::State& bench)  { transmit (bench, 1); }
void transmitAllBanks (benchmark::State& bench) { transmit (bench, 4); }
} // namespace

BENCHMARK (receiveOneBank)->Iterations (1)->UseManualTime()->Unit (benchmark::kMillisecond);
BENCHMARK (receiveAllBanks)->Iterations (1)->UseManualTime()->Unit (benchmark::kMillisecond);
BENCHMARK (transmitOneBank)->Iterations (1)->UseManualTime()->Unit (benchmark::kMillisecond);
BENCHMARK (transmitAllBanks)->Iterations (1)->UseManualTime()->Unit (benchmark::kMillisecond);
BENCHMARK_MAIN();
