#pragma once

#include "core/CableOrder.h"
#include "core/HeldNotes.h"
#include "core/LateNoteOns.h"
#include "core/MidiCable.h"
#include "core/TicketedMidiRing.h"
#include "core/WakeSignal.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <vector>

// Sends timed MIDI from a thread of its own. Senders only copy their messages into rings reserved
// in advance, so no sender allocates or waits for the sending: the host's audio thread into a ring
// of its own without any lock, every other thread into a shared ring under a spin lock. Each
// message takes a ticket from one counter, and the thread takes them from both rings in ticket
// order, then sends each when its time on the millisecond clock has come, in time order (equal
// times in the order given), never before a message given earlier that CableOrder says it follows;
// a long window or transfer message waits for a free cable with no message that goes at its time
// due by then, but for ones it makes late by less than toleratedLatenessMs, and one that such a
// message waits for goes first. An on-screen note-off starts on the cable no earlier than as much
// later than played as its note-on started, as near as the cable lets it, so the note sounds as long
// as the key was held, however its note-on was held back. The rings and the thread's waiting list hold the largest burst the
// plug-in makes (all banks sent at once, or a long latency delay over dense MIDI) and any single
// message of up to maxMessageSize, and messages held for the cable have room of their own, so the
// host's are taken at their time however many dumps wait; what still finds no room is counted.
// Closing leaves no note sounding that this sender sent.
class TimedMidiSender : private juce::Thread
{
public:
    using Sink = std::function<void (const juce::MidiMessage&)>;
    using Clock = std::function<double()>;

    static constexpr int ringBytes = 1 << 20;           // each ring
    static constexpr int waitingBytes = 1 << 20;       // taken from the rings, not yet due
    static constexpr int heldWaitingBytes = 16 << 20;  // of those, what waits for the cable (dumps)
    // The longest message a MidiBuffer holds: its entries count their 6 bytes of time and size
    // in a 16-bit total.
    static constexpr int maxMessageSize = 65535 - 6;
    // The longest time on the clock that closing spends lifting pedals and sending note-offs.
    static constexpr double closeBudgetMs = 500.0;
    // The shortest sleep between two looks at the clock: well under one byte's time on the cable.
    static constexpr double minimumWaitMs = 0.05;
    // The cable counts as free for a dump once less than this is left on it: a channel message at most.
    static constexpr double freeWithinMs = MidiCable::wireTimeMs (4);
    // Once those due have gone, a dump may start ahead of messages that go at their time while none
    // of them would be late by this much when it starts: more than the sending thread is late
    // waking on a busy machine, so that a late wake still finds the gaps a dense host leaves. The
    // host is then held back by one dump and this at most.
    static constexpr double toleratedLatenessMs = 1.0;
    // The sink is called on the sending thread only.
    explicit TimedMidiSender (Sink sink, Clock clock = [] { return juce::Time::getMillisecondCounterHiRes(); });
    ~TimedMidiSender() override;   // closes

    // Not the sending thread: stops the sending thread between two messages and waits for it.
    // Before it stops, the thread lifts every sustain pedal held down through it, sends the queued
    // note-offs of the notes it sent, then a note-off for each note still held, until
    // closeBudgetMs has passed on the clock. Everything else still queued, a message left past
    // that time, and whatever is sent afterwards is dropped and counted, never sent. Returns the
    // number of messages closing dropped (0 when closed before).
    int close();

    // Any thread. Position p goes out at startMs + 1000 * p / samplesPerSecond, or later as
    // CableOrder says for its origin; the caller's order timed the block delayMs later than it was
    // played, which an on-screen note's lateness counts too. Returns the number of messages that
    // found no room (or are longer than any MIDI message may be) and were dropped.
    int send (const juce::MidiBuffer& buffer, double startMs, double samplesPerSecond,
              MidiOrigin origin = MidiOrigin::hostPlay, double delayMs = 0.0);

    // Any thread: one message at timeMs, delayMs later than played; false when it was dropped.
    bool send (const juce::uint8* data, int size, double timeMs, MidiOrigin origin = MidiOrigin::hostPlay,
               double delayMs = 0.0);

    // Any thread: the same for a transfer's message whose leaving departures() tracks.
    bool sendTracked (const juce::uint8* data, int size, double timeMs);

    // Any thread: how many tracked messages were queued, how many the sending thread has handed to
    // the sink and how many were withdrawn, when the last of them handed is out on a 31,250-baud
    // cable, and when everything handed so far is. Exact while one tracked message at a time is on
    // its way; with several, the count may be ahead of the time.
    MidiCable::Departures departures() const;

    // Any thread: the tracked messages queued so far that the sending thread has not handed to the
    // sink yet are never sent; one it is handing over meanwhile still goes.
    void withdrawTracked();

    // Messages dropped since the sender was made, including what closing dropped and what was
    // sent after it.
    int droppedCount() const { return dropped.load(); }

    // Times a send from an audio thread found another thread inside the hand-over and had to wait
    // or spin for it, since the sender was made.
    int audioThreadWaits() const { return audioWaits.load(); }

    // Wakes the thread to look at the clock again (tests that move the clock).
    void poke() { wake.signal(); }

    // Tests that move the clock: wakes the thread and gives a number that hasPassed() confirms once
    // a pass that began after this call, and so read the clock as it is now, has sent what was due.
    std::uint64_t askForPass();
    bool hasPassed (std::uint64_t pass) const { return passesDone.load() >= pass; }

protected:
    // A sender's thread on the shared ring, under its lock, between a message's ticket and its
    // publication: tests hold a sender here, as a preemption would.
    virtual void sharedTicketTaken() {}

private:
    struct Waiting
    {
        double timeMs;
        double playedMs;               // no later than timeMs (see TicketedMidiRing::Header)
        juce::MidiMessage message;
        MidiOrigin origin;
        bool tracked;
        std::uint64_t ticket;
        std::uint64_t trackedNumber;   // of a tracked message: its place among them, from 0
        double notBeforeMs;            // the earliest it may start on the cable (see startsNoEarlierThan)

        bool waitsForTheCable() const { return CableOrder::isLong (origin, message.getRawDataSize()); }
    };

    template <typename QueueAll>
    void withOwnRing (QueueAll&& queueAll);
    bool queue (TicketedMidiRing& ring, bool shared, const juce::uint8* data, int size, double timeMs,
                double playedMs, MidiOrigin origin, bool tracked);
    void lockSharedRing();
    void wakeIfSleeping();
    void run() override;
    bool takeFromRings();
    bool keep (const TicketedMidiRing::Header& header);
    void sendDue (double now);
    bool handOverWhatMayGo (double now);
    size_t judgeWhatMayGo (double now, double freeMs);
    size_t stayingOneFollowed (size_t index) const;
    double startsNoEarlierThan (Waiting& message);
    bool somethingOnTimeGoesFirst (double freeMs) const;
    bool cableIsFreeForALongMessage (double now) const;
    void dropWithdrawn();
    void handOver (const Waiting& message);
    std::uint64_t numberTaken (bool tracked);
    bool isWithdrawn (bool tracked, std::uint64_t trackedNumber) const;
    bool claimTracked (std::uint64_t number);
    double nextWakeMs (double now) const;
    void handToSink (const juce::MidiMessage& message, bool tracked = false, bool takesTheCable = false);
    void closeDown();
    int liftPedals (double deadlineMs);
    bool sendBeforeDeadline (const juce::MidiMessage& message, double deadlineMs);
    bool endHeldNote (const juce::uint8* data, int size, double deadlineMs);
    int releaseHeldNotes (double deadlineMs);
    TicketedMidiRing* ringWithNextTicket (TicketedMidiRing::Header& header);

    // The audio thread's ring, the shared ring with its lock, the ticket counter, the sending
    // thread's own state and the counts each start a cache line of their own: senders spinning on
    // the shared ring's lock never slow the audio thread's writes by sharing a line with them.
    static constexpr size_t cacheLine = 64;

    Sink sink;
    Clock clock;
    alignas (cacheLine) TicketedMidiRing audioRing { ringBytes };    // one audio thread at a time writes it
    std::atomic<bool> audioRingInUse { false };
    alignas (cacheLine) juce::SpinLock writeLock;
    TicketedMidiRing sharedRing { ringBytes };                       // under writeLock
    alignas (cacheLine) std::atomic<std::uint64_t> nextTicket { 0 };
    alignas (cacheLine) std::uint64_t nextToTake = 0;                // the sender's own thread only
    std::vector<juce::uint8> scratch;            // the sender's own thread only: one message's bytes
    std::vector<Waiting> waiting;                // the sender's own thread only, in time order
    // The sender's own thread only, judging what waits: what goes now, what could go by the time
    // the cable is free were the long messages to stay, per message the long message free to go
    // that it waits for (waiting.size() for none), and per origin the oldest ticket that stays and
    // where it is.
    std::vector<bool> goes, couldGo;
    std::vector<size_t> waitsFor;
    std::array<std::uint64_t, numMidiOrigins> staying {};
    std::array<size_t, numMidiOrigins> stayingAt {};
    std::uint64_t trackedTaken = 0;              // the sender's own thread only: tracked ones taken
    int waitingSize = 0;                         // bytes of the messages in waiting
    int heldSize = 0;                            // of those, bytes of the messages that wait for the cable
    HeldNotes heldNotes;                         // the sender's own thread only: what the sink got
    LateNoteOns lateNoteOns;                     // the sender's own thread only
    alignas (cacheLine) std::atomic<int> dropped { 0 };
    std::atomic<int> audioWaits { 0 };
    std::atomic<int> droppedClosing { 0 };       // set by the sending thread as it stops
    WakeSignal wake;

    // The cable as the sending thread has filled it, and what it tells of the tracked messages.
    MidiCable cable;                                 // the sender's own thread only
    double longOutMs = 0.0;                          // the sender's own thread only: the last long message's end
    std::atomic<double> cableFreeMs { 0.0 }, lastTrackedOutMs { 0.0 };
    std::atomic<std::uint64_t> trackedQueued { 0 }, trackedHandedOver { 0 }, trackedWithdrawn { 0 };
    // The tracked messages, in the order taken, whose fate is settled: handed over by the sending
    // thread, or withdrawn by another; each is settled once, by whichever moves this past it.
    std::atomic<std::uint64_t> trackedSettled { 0 };

    std::atomic<std::uint64_t> passesAsked { 0 }, passesDone { 0 };

    // Set by the sending thread before it looks at the rings; the first sender after that wakes it
    // and the others leave the signal alone.
    std::atomic<bool> sleeping { false };

    JUCE_DECLARE_NON_COPYABLE (TimedMidiSender)
};
