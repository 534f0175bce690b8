#pragma once

#include "core/MidiBackend.h"
#include "core/TimedMidiSender.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <functional>
#include <thread>
#include <type_traits>
#include <vector>

// MIDI devices for tests: the devices a test lists, inputs a test delivers to, and outputs that
// record what is sent (or only count it, for benchmarks).
class FakeMidiBackend final : public MidiBackend
{
public:
    struct Sent
    {
        std::vector<juce::uint8> bytes;
        double startMs;
        int position;
        double samplesPerSecond;
        bool tracked = false;
        double delayMs = 0.0;   // how much later than played the port manager timed it

        double timeMs() const { return startMs + 1000.0 * position / samplesPerSecond; }
    };

    class FakeInput final : public Input
    {
    public:
        FakeInput (FakeMidiBackend& b, juce::String id, juce::MidiInputCallback& c)
            : backend (b), identifier (std::move (id)), callback (c) {}

        ~FakeInput() override
        {
            stop();
            backend.forget (this);
        }

        void start() override  { const juce::ScopedLock sl (lock); started = true; }
        void stop() override   { const juce::ScopedLock sl (lock); started = false; }

        // Any thread, as the framework's MIDI input thread would.
        void deliver (const juce::MidiMessage& message)
        {
            const juce::ScopedLock sl (lock);
            if (started)
                callback.handleIncomingMidiMessage (nullptr, message);
        }

        void deliverPartial()
        {
            const juce::ScopedLock sl (lock);
            if (started)
                callback.handlePartialSysexMessage (nullptr, nullptr, 0, 0.0);
        }

        FakeMidiBackend& backend;
        const juce::String identifier;

    private:
        juce::MidiInputCallback& callback;
        juce::CriticalSection lock;
        bool started = false;
    };

    // Records what it is given, or, with timedSenders set, what the system's own timed sender
    // sends from its thread when each message is due. Without a timed sender, a message counts as
    // handed to the device once the backend's clock reaches its time.
    class FakeOutput final : public Output
    {
    public:
        FakeOutput (FakeMidiBackend& b, juce::String id) : backend (b), identifier (std::move (id))
        {
            if (! backend.timedSenders)
                return;

            TimedMidiSender::Clock clock = [] { return juce::Time::getMillisecondCounterHiRes(); };

            if (backend.senderClock)
                clock = backend.senderClock;

            auto sink = [this, clock] (const juce::MidiMessage& m)
            {
                if (backend.onTimedSend)
                    backend.onTimedSend (identifier, m);

                record (m.getRawData(), m.getRawDataSize(), clock(), 0, 1000.0);
            };

            // Only where a test hooks in: a subclass's constructor races the thread its base starts.
            if (backend.onSharedTicket)
                sender = std::make_unique<HookedSender> (backend, std::move (sink), std::move (clock));
            else
                sender = std::make_unique<TimedMidiSender> (std::move (sink), std::move (clock));
        }

        ~FakeOutput() override
        {
            sender.reset();
            backend.forget (this);
        }

        int sendBlockOfMessages (const juce::MidiBuffer& buffer, double startMs,
                                 double samplesPerSecond, MidiOrigin origin, double delayMs) override
        {
            if (sender != nullptr)
                return backend.handOver ([&] { return sender->send (buffer, startMs, samplesPerSecond, origin, delayMs); });

            for (const auto metadata : buffer)
                record (metadata.data, metadata.numBytes, startMs, metadata.samplePosition, samplesPerSecond, false, delayMs);
            return 0;
        }

        bool sendMessageAt (const juce::uint8* data, int size, double timeMs, MidiOrigin origin, double delayMs) override
        {
            if (sender != nullptr)
                return backend.handOver ([&] { return sender->send (data, size, timeMs, origin, delayMs); });

            record (data, size, timeMs, 0, 1000.0, false, delayMs);
            return true;
        }

        bool sendTrackedAt (const juce::uint8* data, int size, double timeMs) override
        {
            if (sender != nullptr)
                return sender->sendTracked (data, size, timeMs);

            record (data, size, timeMs, 0, 1000.0, true);
            return true;
        }

        MidiCable::Departures departures() const override
        {
            if (sender != nullptr)
                return sender->departures();

            // The cable as a sender would have filled it by now: what is due, in time order.
            const juce::ScopedLock sl (lock);
            const auto now = backend.clock();
            auto due = carried;
            std::stable_sort (due.begin(), due.end(), [] (const auto& a, const auto& b) { return a.timeMs < b.timeMs; });
            MidiCable cable;
            MidiCable::Departures found;

            for (const auto& c : due)
            {
                if (c.timeMs > now)
                    continue;

                const auto outMs = cable.carry (c.size, c.timeMs);

                if (c.tracked)
                {
                    ++found.count;
                    found.lastOutMs = outMs;
                }
            }

            // As the timed sender counts: every tracked message taken, the withdrawn ones included.
            found.queued = trackedTaken;
            found.cableFreeMs = cable.freeAtMs();
            found.withdrawn = withdrawn;
            return found;
        }

        // Without a timed sender, the tracked messages not due yet never reach the cable and count
        // as withdrawn; what a test took already stays taken.
        void withdrawTracked() override
        {
            if (sender != nullptr)
                return sender->withdrawTracked();

            const juce::ScopedLock sl (lock);
            const auto now = backend.clock();
            const auto notDue = [now] (const Carried& c) { return c.tracked && c.timeMs > now; };
            withdrawn += (std::uint64_t) std::count_if (carried.begin(), carried.end(), notDue);
            carried.erase (std::remove_if (carried.begin(), carried.end(), notDue), carried.end());
            sent.erase (std::remove_if (sent.begin(), sent.end(), [now] (const Sent& s) { return s.tracked && s.timeMs() > now; }),
                        sent.end());
        }

        // With a timed sender on a clock the test moves: true once the sending thread has sent
        // what is due on the clock as it reads now, false when it has not within a minute. It spins
        // for the few microseconds a pass takes on an idle machine, then naps: a waiter that only
        // yields loses whole time slices to the busy processes beside it on a loaded machine.
        bool settle() const
        {
            const auto pass = sender->askForPass();
            const auto start = std::chrono::steady_clock::now();

            while (! sender->hasPassed (pass))
            {
                const auto waited = std::chrono::steady_clock::now() - start;
                if (waited > std::chrono::minutes (1))
                    return false;
                if (waited > std::chrono::microseconds (50))
                    std::this_thread::sleep_for (std::chrono::microseconds (20));
            }

            return true;
        }

        int close() override
        {
            const auto dropped = sender != nullptr ? sender->close() : 0;
            backend.droppedClosing += dropped;
            return dropped;
        }

        int droppedBySender() const { return sender != nullptr ? sender->droppedCount() : 0; }
        int audioThreadWaitsInSender() const { return sender != nullptr ? sender->audioThreadWaits() : 0; }

        // Everything sent so far, oldest first; the record is empty afterwards.
        std::vector<Sent> take()
        {
            const juce::ScopedLock sl (lock);
            return std::exchange (sent, {});
        }

        int messageCount() const { const juce::ScopedLock sl (lock); return count; }

        FakeMidiBackend& backend;
        const juce::String identifier;

    private:
        class HookedSender final : public TimedMidiSender
        {
        public:
            HookedSender (FakeMidiBackend& b, Sink sinkToUse, Clock clockToUse)
                : TimedMidiSender (std::move (sinkToUse), std::move (clockToUse)), backend (b) {}

        private:
            void sharedTicketTaken() override
            {
                if (backend.onSharedTicket)
                    backend.onSharedTicket();
            }

            FakeMidiBackend& backend;
        };

        void record (const juce::uint8* data, int size, double startMs, int position, double samplesPerSecond,
                     bool tracked = false, double delayMs = 0.0)
        {
            const juce::ScopedLock sl (lock);
            ++count;
            if (! backend.recordSends)
                return;
            carried.push_back ({ startMs + 1000.0 * position / samplesPerSecond, size, tracked });
            trackedTaken += tracked ? 1 : 0;
            sent.push_back ({ { data, data + size }, startMs, position, samplesPerSecond, tracked, delayMs });
        }

        struct Carried
        {
            double timeMs;
            int size;
            bool tracked;
        };

        juce::CriticalSection lock;
        std::vector<Sent> sent;
        std::vector<Carried> carried;   // everything recorded, kept after take()
        std::uint64_t trackedTaken = 0;
        std::uint64_t withdrawn = 0;
        int count = 0;
        std::unique_ptr<TimedMidiSender> sender;
    };

    juce::Array<juce::MidiDeviceInfo> inputDevices, outputDevices;
    juce::StringArray unopenable;       // identifiers whose open fails
    bool recordSends = true;
    bool timedSenders = false;          // outputs opened from now on send through a TimedMidiSender
    std::atomic<int> inputsOpened { 0 }, outputsOpened { 0 };
    std::atomic<int> droppedClosing { 0 };   // what the timed senders dropped as their outputs closed

    // The millisecond clock against which outputs without a timed sender count a message as handed
    // to the device (the fake platform sets its own).
    std::function<double()> clock = [] { return juce::Time::getMillisecondCounterHiRes(); };

    // Benchmarks: called on the sending thread right before (true) and after (false) each hand-over
    // to a timed sender, to time the audio thread's. Set before any output is sent to.
    std::function<void (bool starting)> aroundHandOver;

    // The clock of the timed senders of outputs opened from now on: the system's millisecond
    // counter unless a test sets its own.
    std::function<double()> senderClock;

    // Called on a timed sender's thread with the device's identifier and each message it sends,
    // those it sends as its output closes included: a test can follow what a device got after
    // its output is gone. Set before the output opens.
    std::function<void (const juce::String& identifier, const juce::MidiMessage&)> onTimedSend;

    // Called on a sending thread inside a timed sender's shared ring, between a message's ticket and
    // its publication: a test can hold a thread there, as a preemption would. Set before the output
    // opens.
    std::function<void()> onSharedTicket;

    juce::Array<juce::MidiDeviceInfo> availableDevices (bool isInput) override
    {
        return isInput ? inputDevices : outputDevices;
    }

    std::unique_ptr<Input> openInput (const juce::String& identifier,
                                      juce::MidiInputCallback& callback) override
    {
        if (unopenable.contains (identifier))
            return nullptr;

        auto input = std::make_unique<FakeInput> (*this, identifier, callback);
        const juce::ScopedLock sl (lock);
        liveInputs.push_back (input.get());
        ++inputsOpened;
        return input;
    }

    std::unique_ptr<Output> openOutput (const juce::String& identifier) override
    {
        if (unopenable.contains (identifier))
            return nullptr;

        auto output = std::make_unique<FakeOutput> (*this, identifier);
        const juce::ScopedLock sl (lock);
        liveOutputs.push_back (output.get());
        ++outputsOpened;
        return output;
    }

    // The input or output of that device opened last and still alive, or nothing.
    FakeInput* input (const juce::String& identifier) const
    {
        const juce::ScopedLock sl (lock);
        for (auto it = liveInputs.rbegin(); it != liveInputs.rend(); ++it)
            if ((*it)->identifier == identifier)
                return *it;
        return nullptr;
    }

    FakeOutput* output (const juce::String& identifier) const
    {
        const juce::ScopedLock sl (lock);
        for (auto it = liveOutputs.rbegin(); it != liveOutputs.rend(); ++it)
            if ((*it)->identifier == identifier)
                return *it;
        return nullptr;
    }

    // The bytes of every message sent to that device's live output so far; the record is empty
    // afterwards.
    std::vector<std::vector<juce::uint8>> takeSent (const juce::String& identifier)
    {
        std::vector<std::vector<juce::uint8>> messages;
        if (auto* out = output (identifier))
            for (auto& sent : out->take())
                messages.push_back (std::move (sent.bytes));
        return messages;
    }

    int liveInputCount() const   { const juce::ScopedLock sl (lock); return (int) liveInputs.size(); }
    int liveOutputCount() const  { const juce::ScopedLock sl (lock); return (int) liveOutputs.size(); }

    // Lists n devices "Port 1" … "Port n" (identifiers "id1" …) in both directions.
    void addDevices (int n)
    {
        for (int i = 1; i <= n; ++i)
        {
            inputDevices.add ({ "Port " + juce::String (i), "id" + juce::String (i) });
            outputDevices.add ({ "Port " + juce::String (i), "id" + juce::String (i) });
        }
    }

private:
    template <typename HandOver>
    std::invoke_result_t<HandOver> handOver (HandOver&& call)
    {
        if (aroundHandOver)
            aroundHandOver (true);

        const auto result = call();

        if (aroundHandOver)
            aroundHandOver (false);

        return result;
    }

    void forget (FakeInput* in)
    {
        const juce::ScopedLock sl (lock);
        liveInputs.erase (std::remove (liveInputs.begin(), liveInputs.end(), in), liveInputs.end());
    }

    void forget (FakeOutput* out)
    {
        const juce::ScopedLock sl (lock);
        liveOutputs.erase (std::remove (liveOutputs.begin(), liveOutputs.end(), out), liveOutputs.end());
    }

    juce::CriticalSection lock;
    std::vector<FakeInput*> liveInputs;
    std::vector<FakeOutput*> liveOutputs;
};
