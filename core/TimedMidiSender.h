#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <functional>
#include <vector>

// Sends timed MIDI from a thread of its own. Senders only copy their messages into a ring of
// fixed slots, so no sender allocates or waits for the sending; the thread sends each message when
// its time on the millisecond clock has come, in time order (equal times in the order given).
class TimedMidiSender : private juce::Thread
{
public:
    using Sink = std::function<void (const juce::MidiMessage&)>;
    using Clock = std::function<double()>;

    static constexpr int capacity = 512;
    static constexpr int maxMessageSize = 512;   // above every message of the protocol

    // The sink is called on the sending thread only.
    explicit TimedMidiSender (Sink sink, Clock clock = [] { return juce::Time::getMillisecondCounterHiRes(); });
    ~TimedMidiSender() override;

    // Any thread. Position p goes out at startMs + 1000 * p / samplesPerSecond. Messages that
    // find the ring full, or are longer than any message of the protocol, are dropped; false then.
    bool send (const juce::MidiBuffer& buffer, double startMs, double samplesPerSecond);

    // Wakes the thread to look at the clock again (tests that move the clock).
    void poke() { wake.signal(); }

private:
    struct Entry
    {
        double timeMs = 0.0;
        int size = 0;
        std::array<juce::uint8, maxMessageSize> bytes {};
    };

    void run() override;
    void takeFromRing();

    Sink sink;
    Clock clock;
    juce::SpinLock writeLock;
    juce::AbstractFifo fifo { capacity };
    std::vector<Entry> ring;
    std::vector<Entry> waiting;   // sending thread only, in time order
    juce::WaitableEvent wake;

    JUCE_DECLARE_NON_COPYABLE (TimedMidiSender)
};
