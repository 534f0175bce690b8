#include "core/AudioThread.h"
#include "core/TimedMidiSender.h"
#include "tests/support/PumpUntil.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

namespace
{
using Bytes = std::vector<juce::uint8>;

// A sender whose writers of the shared ring can be held between a message's ticket and its
// publication, as a preempted sender would be.
class HoldableSender final : public TimedMidiSender
{
public:
    using TimedMidiSender::TimedMidiSender;

    std::atomic<bool> hold { false }, held { false };

private:
    void sharedTicketTaken() override
    {
        held = hold.load();
        while (hold)
            std::this_thread::yield();
    }
};

// Runs the call on a thread of its own that has run audio blocks, as a host's audio thread.
template <typename Call>
std::thread onAudioThread (Call&& call)
{
    return std::thread ([call = std::forward<Call> (call)]
    {
        AudioThread::markCurrent();
        call();
    });
}

// A sender on a clock the test moves, and what reached its sink; the sink holds the sending
// thread while sinkHeld is set.
struct SenderTest : ::testing::Test
{
    std::atomic<double> now { 1000.0 };
    std::atomic<bool> sinkHeld { false }, inSink { false };
    std::mutex lock;
    std::vector<Bytes> sent;
    HoldableSender sender { [this] (const juce::MidiMessage& m)
                            {
                                inSink = true;
                                while (sinkHeld)
                                    std::this_thread::yield();

                                const std::lock_guard<std::mutex> g (lock);
                                sent.emplace_back (m.getRawData(), m.getRawData() + m.getRawDataSize());
                            },
                            [this] { return now.load(); } };

    ~SenderTest() override
    {
        sinkHeld = false;
        sender.hold = false;
    }

    // Waits until what the sending thread tells of its hand-overs meets `ready`: the sink sees a
    // message before the sender has counted it.
    MidiCable::Departures departuresOnce (std::function<bool (const MidiCable::Departures&)> ready)
    {
        (void) pumpUntil ([&] { return ready (sender.departures()); }, "the hand-over to be counted");
        return sender.departures();
    }

    std::vector<Bytes> sentSoFar()
    {
        const std::lock_guard<std::mutex> g (lock);
        return sent;
    }

    // Moves the clock and waits (up to waitMs) until `count` messages have gone out.
    std::vector<Bytes> at (double ms, size_t count, int waitMs = longestWaitMs)
    {
        now = ms;
        (void) pumpUntil ([&] { sender.poke(); return sentSoFar().size() >= count; }, "the messages to go out", waitMs);
        return sentSoFar();
    }

    // Holds the sending thread inside the sink with a message due now, so that whatever is sent
    // meanwhile piles up in the rings and is taken all at once.
    ::testing::AssertionResult holdTheSendingThread()
    {
        sinkHeld = true;
        sender.send (gate.data(), (int) gate.size(), 0.0);
        return pumpUntil ([&] { return inSink.load(); }, "the sending thread in the sink");
    }

    const Bytes gate { 0xFE };

    // Moves the clock and waits until a pass of the sending thread has sent what is due then.
    ::testing::AssertionResult passAt (double ms)
    {
        now = ms;
        const auto pass = sender.askForPass();
        return pumpUntil ([&] { return sender.hasPassed (pass); }, "a pass of the sending thread");
    }

    static Bytes dumpOf (int size)
    {
        Bytes dump ((size_t) size, 0x10);
        dump.front() = 0xF0;
        dump.back() = 0xF7;
        return dump;
    }

    static constexpr double noteMs = MidiCable::wireTimeMs (3), dumpMs = MidiCable::wireTimeMs (228);

    static juce::MidiBuffer block (std::initializer_list<std::pair<int, Bytes>> events)
    {
        juce::MidiBuffer buffer;
        for (const auto& [position, bytes] : events)
            buffer.addEvent (bytes.data(), (int) bytes.size(), position);
        return buffer;
    }
};
}

TEST_F (SenderTest, SendsEachMessageWhenItsTimeHasCome)
{
    // Positions at 1000 per second count milliseconds after the start.
    EXPECT_EQ (sender.send (block ({ { 0, { 0xF8 } }, { 10, { 0xFB } } }), 1010.0, 1000.0), 0);
    EXPECT_EQ (sender.send (block ({ { 0, { 0x90, 60, 1 } }, { 0, { 0x80, 60, 0 } } }), 1015.0, 1000.0), 0);
    EXPECT_EQ (sender.send (block ({ { 48, { 0xFC } } }), 1000.0, 48000.0), 0);   // 1 ms at 48 kHz

    EXPECT_EQ (at (1000.5, 1, 20), std::vector<Bytes> {});
    EXPECT_EQ (at (1001.0, 1), (std::vector<Bytes> { { 0xFC } }));
    EXPECT_EQ (at (1015.0, 4), (std::vector<Bytes> { { 0xFC }, { 0xF8 }, { 0x90, 60, 1 }, { 0x80, 60, 0 } }));
    EXPECT_EQ (at (1020.0, 5).back(), (Bytes { 0xFB }));
}

// A tracked message counts as gone once the sending thread has handed it to the device, and is out
// on a 31,250-baud cable after whatever was handed over before it.
TEST_F (SenderTest, TellsWhenEachTrackedMessageIsOutOnTheCable)
{
    const auto dump = dumpOf (228);
    const Bytes note { 0x90, 60, 100 };

    sender.send (note.data(), 3, 1002.0);
    EXPECT_TRUE (sender.sendTracked (dump.data(), 228, 1010.0));
    EXPECT_EQ (sender.departures().queued, 1u);

    at (1005.0, 1);
    auto gone = departuresOnce ([] (const auto& d) { return d.cableFreeMs > 0.0; });
    EXPECT_EQ (gone.count, 0u);
    EXPECT_DOUBLE_EQ (gone.cableFreeMs, 1005.0 + noteMs);

    at (1010.0, 2);
    gone = departuresOnce ([] (const auto& d) { return d.count >= 1; });
    EXPECT_EQ (gone.count, 1u);
    EXPECT_DOUBLE_EQ (gone.lastOutMs, 1010.0 + dumpMs);

    // Handed over while the cable still carries the dump: the note starts once the dump is out,
    // and the next dump once the note is.
    sender.send (note.data(), 3, 1020.0);
    sender.sendTracked (dump.data(), 228, 1020.0);
    at (1020.0, 3);
    at (1010.0 + dumpMs + noteMs, 4);
    gone = departuresOnce ([] (const auto& d) { return d.count >= 2; });
    EXPECT_EQ (gone.queued, 2u);
    EXPECT_EQ (gone.count, 2u);
    EXPECT_DOUBLE_EQ (gone.lastOutMs, 1010.0 + dumpMs + noteMs + dumpMs);
    EXPECT_DOUBLE_EQ (gone.cableFreeMs, gone.lastOutMs);
}

// A long window message goes once the host's messages due have gone and the cable is free, ahead
// of a host message it makes late by less than the tolerated lateness; the window's later messages
// wait behind it, and a second long one waits until the first is out; the host's messages and the
// window's short ones are never held by it, so the host waits for the one dump on the cable and
// that lateness at most.
TEST_F (SenderTest, ALongWindowMessageGoesOntoAFreeCableOnceTheHostMessagesDueHaveGone)
{
    const auto dump = dumpOf (226);
    const Bytes hostNote { 0x90, 60, 100 }, request { 0xF0, 0x01, 0x20, 0x01, 0x0E, 0x00, 0x00, 0xF7 },
                windowSelection { 0xC0, 7 }, hostNoteLate { 0x90, 62, 100 };

    // Nothing is due while the messages are queued: each step below sees what its pass sends.
    ASSERT_TRUE (passAt (999.0));
    sender.send (hostNote.data(), 3, 1000.0);
    sender.send (dump.data(), 226, 1000.0, MidiOrigin::window);
    sender.send (windowSelection.data(), 2, 1000.5, MidiOrigin::window);   // given after the dump: waits behind it
    sender.send (hostNote.data(), 3, 1000.5);
    sender.send (request.data(), 8, 1001.0, MidiOrigin::window);
    sender.send (hostNote.data(), 3, 1002.0);
    sender.send (dump.data(), 226, 1003.0, MidiOrigin::window);

    // The first dump is out, then the selection, the request and the notes handed after it.
    const auto firstDumpOutMs = 1000.0 + noteMs + MidiCable::wireTimeMs (226);
    const auto cableFreeMs = firstDumpOutMs + MidiCable::wireTimeMs (2 + 3 + 8 + 3);

    struct Step { double atMs; std::vector<Bytes> handedOver; };
    const Step steps[] = {
        { 1000.0, { hostNote, dump } },                      // the next note is less late than tolerated once the note is out
        { 1000.5, { windowSelection, hostNote } },           // the note waits on the cable, not in the sender
        { 1001.0, { request } },
        { 1002.0, { hostNote } },
        { 1003.0, {} },                                      // the first dump is still on the cable
        { cableFreeMs - 1.5, {} },
        { cableFreeMs - 1.0, { dump } },                     // less than a channel message is left on the cable
    };

    for (const auto& step : steps)
    {
        SCOPED_TRACE (step.atMs);
        const auto before = sentSoFar().size();
        ASSERT_TRUE (passAt (step.atMs));
        const auto all = sentSoFar();
        EXPECT_EQ (std::vector<Bytes> (all.begin() + (long) before, all.end()), step.handedOver);
    }

    // A host note due while a dump is on the cable is not held.
    sender.send (hostNoteLate.data(), 3, cableFreeMs + 1.0);
    ASSERT_TRUE (passAt (cableFreeMs + 1.0));
    EXPECT_EQ (sentSoFar().back(), hostNoteLate);

    // A short window message does not wait for the cable.
    sender.send (request.data(), 8, cableFreeMs + 2.0, MidiOrigin::window);
    ASSERT_TRUE (passAt (cableFreeMs + 2.0));
    EXPECT_EQ (sentSoFar().back(), request);
}

// Two host notes keep the cable busy; once less than a channel message is left on it, a dump waits
// for the host's next note if that note would be late by the tolerated lateness or more when the
// dump starts, and goes ahead of it otherwise: a sending thread that wakes late hands the host's
// messages over late, and the cable is free only just after the next one is due. A note due by
// the time the thread looks goes first all the same, however long the dump has waited.
TEST_F (SenderTest, ADumpGoesAheadOfAHostNoteItMakesLateByLessThanTheToleratedLateness)
{
    const auto dump = dumpOf (226);
    const Bytes hostNote { 0x90, 60, 100 }, nextNote { 0x90, 62, 100 };
    constexpr auto tolerated = TimedMidiSender::toleratedLatenessMs;

    // When the next note is due before the cable is free, and when the thread looks first after
    // the cable is free for the dump (both after the notes are handed over).
    struct Row { double dueBeforeTheCableIsFreeMs, lookMs; std::vector<Bytes> handedOver; };
    const Row rows[] = {
        { tolerated + 0.05, 0.7, { hostNote, hostNote, nextNote, dump } },
        { tolerated - 0.05, 0.7, { hostNote, hostNote, dump, nextNote } },
        { 0.5, 0.7, { hostNote, hostNote, dump, nextNote } },
        { tolerated - 0.05, 1.0, { hostNote, hostNote, nextNote, dump } },
    };

    // Each row starts on an empty cable, 200 ms after the one before it.
    auto startMs = 1000.0;

    for (const auto& row : rows)
    {
        SCOPED_TRACE (juce::String (row.dueBeforeTheCableIsFreeMs) + " ms before the cable is free, looked at "
                      + juce::String (row.lookMs));
        const auto before = sentSoFar().size();
        const auto nextNoteMs = startMs + 2 * noteMs - row.dueBeforeTheCableIsFreeMs;

        ASSERT_TRUE (passAt (startMs - 1.0));
        sender.send (hostNote.data(), 3, startMs);
        sender.send (hostNote.data(), 3, startMs);
        sender.send (dump.data(), 226, startMs, MidiOrigin::window);
        sender.send (nextNote.data(), 3, nextNoteMs);

        for (const auto ms : { startMs, startMs + row.lookMs, juce::jmax (nextNoteMs, startMs + row.lookMs), startMs + 2.0 })
            ASSERT_TRUE (passAt (ms));

        const auto all = sentSoFar();
        EXPECT_EQ (std::vector<Bytes> (all.begin() + (long) before, all.end()), row.handedOver);
        startMs += 200.0;
    }
}

// A thread that queues more dumps than the waiting list holds for the host takes none of the room
// the host's messages need: each of the host's messages behind them is taken and handed over at its
// time, with only the one dump on the cable ahead of it.
TEST_F (SenderTest, ThousandsOfQueuedDumpsHoldNoHostMessageBack)
{
    const auto dump = dumpOf (228);
    const auto dumps = TimedMidiSender::waitingBytes / 228 + 500;
    ASSERT_TRUE (passAt (999.0));

    for (int i = 0; i < dumps; ++i)
        ASSERT_TRUE (pumpUntil ([&] { return sender.send (dump.data(), 228, 1000.0, MidiOrigin::window); },
                                "room for the window's dump"));

    ASSERT_TRUE (passAt (1000.0));
    ASSERT_EQ (sentSoFar().size(), 1u);

    for (int i = 1; i <= 10; ++i)
    {
        const Bytes note { 0x90, (juce::uint8) i, 100 };
        ASSERT_TRUE (sender.send (note.data(), 3, 1000.0 + i));
        ASSERT_TRUE (passAt (1000.0 + i));
        EXPECT_EQ (sentSoFar().back(), note);
    }

    EXPECT_EQ (sentSoFar().size(), 11u);
}

// A host message that follows a window dump waits for it, and that dump goes before a transfer's
// dump given an earlier time: the host's message waits for the window's dump alone, then the
// transfer's goes. So a program change waits for the WRITE of a slot, and a parameter message for
// an edit-buffer dump.
TEST_F (SenderTest, AWindowDumpAHostMessageWaitsForGoesBeforeATransfersDump)
{
    struct Row { const char* name; Bytes windowDump; MidiOrigin windowOrigin; Bytes hosts; MidiOrigin hostOrigin; };
    auto write = dumpOf (228), editBufferDump = dumpOf (226);
    write[4] = 0x02;
    editBufferDump[4] = 0x03;
    const Row rows[] = {
        { "a program change after a WRITE", write, MidiOrigin::window, { 0xC0, 5 }, MidiOrigin::hostSelection },
        { "a parameter message after SEND", editBufferDump, MidiOrigin::windowEditBuffer,
          { 0xF0, 0x01, 0x20, 0x01, 0x01, 0x05, 0x02, 0x00, 0xF7 }, MidiOrigin::hostParameter },
    };
    const auto transfers = dumpOf (228);
    const Bytes hostNote { 0x90, 60, 100 };
    auto startMs = 1000.0;

    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.name);
        ASSERT_TRUE (passAt (startMs - 1.0));
        const auto before = sentSoFar().size();

        // The note goes first; then both dumps are due, the transfer's given first.
        sender.send (hostNote.data(), 3, startMs);
        ASSERT_TRUE (sender.sendTracked (transfers.data(), 228, startMs));
        sender.send (row.windowDump.data(), (int) row.windowDump.size(), startMs, row.windowOrigin);
        sender.send (row.hosts.data(), (int) row.hosts.size(), startMs, row.hostOrigin);

        ASSERT_TRUE (passAt (startMs));
        const auto windowOutMs = startMs + MidiCable::wireTimeMs ((int) (3 + row.windowDump.size() + row.hosts.size()));
        ASSERT_TRUE (passAt (windowOutMs));

        const auto all = sentSoFar();
        EXPECT_EQ (std::vector<Bytes> (all.begin() + (long) before, all.end()),
                   (std::vector<Bytes> { hostNote, row.windowDump, row.hosts, transfers }));
        startMs = windowOutMs + 1000.0;
    }
}

// An on-screen note-on played 1 ms after a window dump starts on the cable once the dump is out; the
// key is let go 20 ms after it was pressed, the on-screen mod wheel moves, and the host's controller
// 1 follows the wheel. The note-off starts as much later than played as its note-on did, so the note
// sounds for the 20 ms it was held, however free the cable is meanwhile, and however the port
// manager's order timed either later than played (the note-on behind the window's selection, the
// note-off behind another key's message): what held the note-off back counts towards its note-on's
// lateness, never on top of it, and a note-off timed later still goes at its time. The wheel keeps
// its place behind it, timed no earlier, and the host's controller behind the wheel.
TEST_F (SenderTest, AnOnScreenNoteOffStartsAsLateAsItsNoteOnDid)
{
    const auto dump = dumpOf (226);
    const Bytes keyOn { 0x90, 60, 100 }, keyOff { 0x80, 60, 0 }, wheel { 0xB0, 1, 100 }, hostsController { 0xB0, 1, 7 };

    // How much later than played the port manager timed the note-on and the note-off.
    struct Timing { const char* name; double noteOnMs, noteOffMs; };
    const Timing timings[] = {
        { "both timed as played", 0.0, 0.0 },
        { "the note-on timed later", 10.0, 0.0 },
        { "the note-off timed later", 0.0, 10.0 },
        { "both timed later", 10.0, 30.0 },
        { "the note-off timed later than its note-on started", 0.0, 80.0 },
    };

    auto startMs = 1000.0;

    for (const auto& timing : timings)
    {
        SCOPED_TRACE (timing.name);
        const auto noteOffMs = startMs + 21.0 + timing.noteOffMs;
        const auto noteOffStartsMs = juce::jmax (noteOffMs, startMs + 21.0 + MidiCable::wireTimeMs (226) - 1.0);
        const auto wheelMs = juce::jmax (startMs + 25.0, noteOffMs), hostsMs = juce::jmax (startMs + 30.0, wheelMs);

        // A note-on timed later is handed over at the clock's next step, still behind the dump.
        std::vector<Bytes> noteOnAtOnce { keyOn }, noteOnAtTheNextStep;
        if (timing.noteOnMs > 0.0)
            std::swap (noteOnAtOnce, noteOnAtTheNextStep);

        struct Step { double atMs; Bytes given; MidiOrigin origin; double timeMs; std::vector<Bytes> handedOver; };
        const Step steps[] = {
            { startMs, dump, MidiOrigin::window, startMs, { dump } },
            { startMs + 1.0, keyOn, MidiOrigin::windowPlay, startMs + 1.0 + timing.noteOnMs, noteOnAtOnce },
            { startMs + 21.0, keyOff, MidiOrigin::windowPlay, noteOffMs, noteOnAtTheNextStep },
            { startMs + 25.0, wheel, MidiOrigin::windowPlay, wheelMs, {} },
            { startMs + 30.0, hostsController, MidiOrigin::hostPlay, hostsMs, {} },
            { noteOffStartsMs - 0.5, {}, MidiOrigin::hostPlay, 0.0, {} },   // the cable is free, and would start it early
            { noteOffStartsMs, {}, MidiOrigin::hostPlay, 0.0, { keyOff, wheel, hostsController } },
        };

        ASSERT_TRUE (passAt (startMs - 1.0));

        for (const auto& step : steps)
        {
            SCOPED_TRACE (step.atMs);
            const auto before = sentSoFar().size();

            if (! step.given.empty())
                sender.send (step.given.data(), (int) step.given.size(), step.timeMs, step.origin, step.timeMs - step.atMs);

            ASSERT_TRUE (passAt (step.atMs));
            const auto all = sentSoFar();
            EXPECT_EQ (std::vector<Bytes> (all.begin() + (long) before, all.end()), step.handedOver);
        }

        startMs += 1000.0;
    }
}

// Withdrawn tracked messages that have not reached the device never do, and count as settled, so
// that a later transmit counts its own from where they end.
TEST_F (SenderTest, AWithdrawnTrackedMessageIsNeverSent)
{
    const auto dump = dumpOf (228);
    ASSERT_TRUE (sender.sendTracked (dump.data(), 228, 1000.0));
    ASSERT_TRUE (sender.sendTracked (dump.data(), 228, 1000.0));
    ASSERT_TRUE (passAt (1000.0));
    ASSERT_EQ (sentSoFar().size(), 1u);   // the second waits for the cable

    sender.withdrawTracked();
    ASSERT_TRUE (passAt (1000.0 + 2 * dumpMs));
    EXPECT_EQ (sentSoFar().size(), 1u);

    auto gone = sender.departures();
    EXPECT_EQ (gone.queued, 2u);
    EXPECT_EQ (gone.count, 1u);
    EXPECT_EQ (gone.withdrawn, 1u);
    EXPECT_DOUBLE_EQ (gone.lastOutMs, 1000.0 + dumpMs);

    ASSERT_TRUE (sender.sendTracked (dump.data(), 228, 1200.0));
    ASSERT_TRUE (passAt (1200.0));
    gone = departuresOnce ([] (const auto& d) { return d.count >= 2; });
    EXPECT_EQ (sentSoFar().size(), 2u);
    EXPECT_DOUBLE_EQ (gone.lastOutMs, 1200.0 + dumpMs);
}

TEST_F (SenderTest, HoldsTheLargestBurstAndCountsWhatFindsNoRoom)
{
    // All four banks sent at once (1,024 dumps and names), and a 64 KiB SysEx: everything is held
    // until it is due, then sent whole and in order.
    juce::MidiBuffer banks;
    for (int i = 0; i < 512; ++i)
    {
        Bytes dump (228, (juce::uint8) (i % 128));
        dump.front() = 0xF0;
        dump.back() = 0xF7;
        Bytes name (24, 0x41);
        name.front() = 0xF0;
        name.back() = 0xF7;
        banks.addEvent (dump.data(), (int) dump.size(), 2 * i);
        banks.addEvent (name.data(), (int) name.size(), 2 * i + 1);
    }
    Bytes longest (TimedMidiSender::maxMessageSize, 0x22);
    longest.front() = 0xF0;
    longest.back() = 0xF7;

    EXPECT_EQ (sender.send (banks, 2000.0, 1000.0), 0);
    EXPECT_TRUE (sender.send (longest.data(), (int) longest.size(), 4000.0));
    const auto out = at (5000.0, 1025);
    ASSERT_EQ (out.size(), 1025u);
    EXPECT_EQ (out[1022].size(), 228u);
    EXPECT_EQ (out[1022][1], (juce::uint8) (511 % 128));
    EXPECT_EQ (out.back(), longest);
    EXPECT_EQ (sender.droppedCount(), 0);

    // Far in the future, nothing leaves: once the thread's list and the ring are full, a message
    // is refused and counted.
    Bytes tooLong (TimedMidiSender::maxMessageSize + 1, 0x00);
    tooLong.front() = 0xF0;
    tooLong.back() = 0xF7;
    EXPECT_FALSE (sender.send (tooLong.data(), (int) tooLong.size(), 0.0));
    EXPECT_EQ (sender.droppedCount(), 1);

    int accepted = 0;
    while (accepted < 100 && sender.send (longest.data(), (int) longest.size(), 1.0e9))
        ++accepted;

    EXPECT_GE (accepted, TimedMidiSender::ringBytes / (TimedMidiSender::maxMessageSize + 12));
    EXPECT_LT (accepted, 100);
    EXPECT_EQ (sender.droppedCount(), 2);
}

// The message thread sends, then hands over to the audio thread, which sends at the same time: the
// message thread's goes first, round after round, though the two go through different rings and
// the sending thread finds them all there at once. A message for an earlier time goes before both.
TEST_F (SenderTest, EqualTimesKeepTheOrderGivenAcrossTheAudioThreadsHandOver)
{
    constexpr int rounds = 100;
    ASSERT_TRUE (holdTheSendingThread());

    std::vector<Bytes> expected { gate, { 0xB0, 1, 2 } };

    for (juce::uint8 i = 0; i < rounds; ++i)
    {
        const Bytes fromMessageThread { 0x90, i, 1 }, fromAudioThread { 0x80, i, 0 };
        ASSERT_TRUE (sender.send (fromMessageThread.data(), 3, 2000.0));
        onAudioThread ([&] { EXPECT_EQ (sender.send (block ({ { 0, fromAudioThread } }), 2000.0, 1000.0), 0); }).join();
        expected.push_back (fromMessageThread);
        expected.push_back (fromAudioThread);
    }

    onAudioThread ([&] { EXPECT_TRUE (sender.send (expected[1].data(), 3, 1999.0)); }).join();
    sinkHeld = false;

    EXPECT_EQ (at (2000.0, expected.size()), expected);
    EXPECT_EQ (sender.audioThreadWaits(), 0);
}

// A sender of the shared ring preempted between its message's ticket and its publication: the
// audio thread's send meanwhile neither waits for it nor overtakes it.
TEST_F (SenderTest, AHeldSharedSenderHoldsBackLaterTicketsButNeverTheAudioThread)
{
    const Bytes first { 0x90, 60, 1 }, second { 0x80, 60, 0 };
    sender.hold = true;
    std::thread preempted ([&] { sender.send (first.data(), 3, 1000.0); });
    EXPECT_TRUE (pumpUntil ([&] { return sender.held.load(); }, "the shared sender held after its ticket"));

    std::atomic<bool> handedOver { false };
    auto audio = onAudioThread ([&]
    {
        sender.send (second.data(), 3, 1000.0);
        handedOver = true;
    });

    EXPECT_TRUE (pumpUntil ([&] { return handedOver.load(); }, "the audio thread's send while the other is held"));
    EXPECT_EQ (at (1000.0, 1, 50), std::vector<Bytes> {});

    sender.hold = false;
    preempted.join();
    audio.join();
    EXPECT_EQ (at (1000.0, 2), (std::vector<Bytes> { first, second }));
    EXPECT_EQ (sender.audioThreadWaits(), 0);
}

// The audio thread's ring full while the sending thread takes nothing: what finds no room is
// counted and takes no place in the order, so what is sent after it still goes out, in the order
// given.
TEST_F (SenderTest, AFullAudioRingCountsWhatItDropsAndLosesNoPlaceInTheOrder)
{
    Bytes longest (TimedMidiSender::maxMessageSize, 0x22);
    longest.front() = 0xF0;
    longest.back() = 0xF7;
    const Bytes last { 0xB0, 7, 100 };
    int accepted = 0, refusedBlocks = 0;
    ASSERT_TRUE (holdTheSendingThread());

    onAudioThread ([&]
    {
        while (accepted < 100 && sender.send (longest.data(), (int) longest.size(), 2000.0))
            ++accepted;

        refusedBlocks = sender.send (block ({ { 0, longest }, { 0, longest } }), 2000.0, 1000.0);
    }).join();

    const auto fits = TimedMidiSender::ringBytes / (TimedMidiSender::maxMessageSize + TicketedMidiRing::headerSize);
    EXPECT_GE (accepted, fits - 1);
    EXPECT_LE (accepted, fits);
    EXPECT_EQ (refusedBlocks, 2);
    EXPECT_EQ (sender.droppedCount(), 3);

    ASSERT_TRUE (sender.send (last.data(), 3, 2000.0));
    sinkHeld = false;
    const auto out = at (2000.0, (size_t) accepted + 2);
    ASSERT_EQ (out.size(), (size_t) accepted + 2);
    EXPECT_EQ (out[1], longest);
    EXPECT_EQ (out.back(), last);
}

namespace
{
// An output that takes 5 ms a message, as a slow cable does, and counts the sends begun and ended.
// It is sent controllers, which closing drops like anything but a note-off.
struct SlowOutput
{
    static constexpr int backlog = 1000;   // 5 s of sending

    std::atomic<int> begun { 0 }, ended { 0 };

    TimedMidiSender::Sink sink()
    {
        return [this] (const juce::MidiMessage&)
        {
            ++begun;
            std::this_thread::sleep_for (std::chrono::milliseconds (5));
            ++ended;
        };
    }

    // Messages all due at once; false when the sender refused one.
    static bool queue (TimedMidiSender& sender, int count)
    {
        const juce::uint8 controller[] { 0xB0, 7, 100 };
        for (int i = 0; i < count; ++i)
            if (! sender.send (controller, 3, 0.0))
                return false;
        return true;
    }
};
}

// Destroying the sender of a slow output with seconds of messages due returns after the message it
// is sending, which it never cuts short, and sends nothing more.
TEST (TimedMidiSenderClose, DestroyingItStopsASlowOutputBetweenTwoMessages)
{
    SlowOutput output;
    auto sender = std::make_unique<TimedMidiSender> (output.sink());
    ASSERT_TRUE (SlowOutput::queue (*sender, SlowOutput::backlog));
    ASSERT_TRUE (pumpUntil ([&] { return output.ended > 0; }, "the first message to go out"));

    std::atomic<bool> destroyed { false };
    std::thread closing ([&]
    {
        sender.reset();
        destroyed = true;
    });

    EXPECT_TRUE (pumpUntil ([&] { return destroyed.load(); }, "the sender to be destroyed"));
    closing.join();

    // A thread killed by force leaves the send it was in begun and never ended.
    EXPECT_EQ (output.begun.load(), output.ended.load());
    EXPECT_LT (output.ended.load(), SlowOutput::backlog);
}

// What the thread still holds and what the rings still hold when the sender closes, and what is
// sent to it afterwards, is dropped and counted, never sent.
TEST (TimedMidiSenderClose, WhatIsStillQueuedIsDroppedAndCounted)
{
    SlowOutput output;
    TimedMidiSender sender (output.sink());
    ASSERT_TRUE (SlowOutput::queue (sender, SlowOutput::backlog / 2));
    ASSERT_TRUE (pumpUntil ([&] { return output.ended > 0; }, "the first message to go out"));
    ASSERT_TRUE (SlowOutput::queue (sender, SlowOutput::backlog / 2));   // left in the rings meanwhile

    const auto droppedClosing = sender.close();
    const auto sent = output.ended.load();
    EXPECT_LT (sent, SlowOutput::backlog);
    EXPECT_EQ (sent + sender.droppedCount(), SlowOutput::backlog);
    EXPECT_EQ (droppedClosing, sender.droppedCount());
    EXPECT_EQ (sender.close(), 0);

    EXPECT_FALSE (SlowOutput::queue (sender, 1));
    EXPECT_EQ (sent + sender.droppedCount(), SlowOutput::backlog + 1);
    EXPECT_EQ (output.begun.load(), sent);
}

// Notes sent and notes still queued when the sender closes: the pedals held down are lifted, the
// queued note-offs of notes sent go out as they were given, then a note-off for each note-on still
// held, and everything else is dropped and counted.
TEST_F (SenderTest, ClosingEndsEveryNoteItSentAndDropsTheRest)
{
    const std::vector<Bytes> played { { 0x90, 60, 100 }, { 0x91, 62, 100 }, { 0x90, 64, 100 }, { 0x80, 64, 0 },
                                      { 0x90, 65, 100 }, { 0x90, 65, 90 }, { 0xB2, 64, 127 }, { 0xB3, 64, 127 },
                                      { 0xB3, 64, 0 } };
    for (const auto& m : played)
        ASSERT_TRUE (sender.send (m.data(), 3, 1000.0));
    ASSERT_EQ (at (1000.0, played.size()), played);

    // Queued after them, inside a long latency delay.
    const std::vector<Bytes> queued {
        { 0x80, 60, 40 },              // ends 60: goes out with its release velocity
        { 0xB0, 7, 100 },
        { 0x91, 62, 0 },               // a note-on of velocity 0 ends 62
        { 0x90, 70, 100 },             // never sent, so neither is its note-off
        { 0x80, 70, 0 },
        { 0xF0, 0x01, 0x02, 0xF7 },
        { 0xF8 },
        { 0x80, 60, 0 },               // 60 has ended by then
        { 0xB2, 64, 0 },               // a controller like any other: the pedal is lifted below
    };
    for (size_t i = 0; i < queued.size(); ++i)
        ASSERT_TRUE (sender.send (queued[i].data(), (int) queued[i].size(), 5000.0 + (double) i));

    EXPECT_EQ (sender.close(), 7);
    EXPECT_EQ (sender.droppedCount(), 7);

    auto expected = played;
    // The pedal of channel 3 is held down, that of 4 is not; 65 was played twice and never ended.
    expected.insert (expected.end(), { { 0xB2, 64, 0 }, { 0x80, 60, 40 }, { 0x91, 62, 0 }, { 0x80, 65, 0 },
                                       { 0x80, 65, 0 } });
    EXPECT_EQ (sentSoFar(), expected);
}

// An output that takes its time for each message on the sender's clock, holding many notes whose
// note-offs are still queued and some pedals down: closing lifts the pedals first, then sends
// note-offs for no longer than its budget on that clock, and drops and counts the rest.
TEST (TimedMidiSenderClose, ASlowOutputClosesWithinItsBudget)
{
    struct Row { double msPerMessage; int notes; int pedals; };
    const Row rows[] = { { 5.0, 2000, 0 }, { 1.25, 480, 16 } };

    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.msPerMessage);
        std::atomic<double> now { 1000.0 };
        std::mutex lock;
        std::vector<Bytes> sent;

        TimedMidiSender sender ([&] (const juce::MidiMessage& m)
                                {
                                    now = now.load() + row.msPerMessage;
                                    const std::lock_guard<std::mutex> g (lock);
                                    sent.emplace_back (m.getRawData(), m.getRawData() + m.getRawDataSize());
                                },
                                [&] { return now.load(); });

        const auto noteOf = [] (int status, int key, int velocity)
        {
            return Bytes { (juce::uint8) (status + key / 128), (juce::uint8) (key % 128), (juce::uint8) velocity };
        };

        for (int channel = 0; channel < row.pedals; ++channel)
        {
            const Bytes down { (juce::uint8) (0xB0 + channel), 64, 127 };
            ASSERT_TRUE (sender.send (down.data(), 3, 1000.0));
        }

        for (int key = 0; key < row.notes; ++key)
        {
            const auto on = noteOf (0x90, key, 100), off = noteOf (0x80, key, 64);
            ASSERT_TRUE (sender.send (on.data(), 3, 1000.0));
            ASSERT_TRUE (sender.send (off.data(), 3, 1.0e9));
        }

        const auto played = (size_t) (row.pedals + row.notes);
        ASSERT_TRUE (pumpUntil ([&]
        {
            const std::lock_guard<std::mutex> g (lock);
            return sent.size() == played;
        }, "the note-ons to go out"));

        const auto inBudget = (int) (TimedMidiSender::closeBudgetMs / row.msPerMessage);
        EXPECT_EQ (sender.close(), row.pedals + row.notes - inBudget);

        const std::lock_guard<std::mutex> g (lock);
        ASSERT_EQ (sent.size(), played + (size_t) inBudget);

        for (int channel = 0; channel < row.pedals; ++channel)
            EXPECT_EQ (sent[played + (size_t) channel], (Bytes { (juce::uint8) (0xB0 + channel), 64, 0 }));

        for (int key = 0; key < inBudget - row.pedals; ++key)
            EXPECT_EQ (sent[played + (size_t) (row.pedals + key)], noteOf (0x80, key, 64));
    }
}
