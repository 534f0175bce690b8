#include "core/TimedMidiSender.h"

#include "core/AudioThread.h"

TimedMidiSender::TimedMidiSender (Sink sinkToUse, Clock clockToUse)
    : juce::Thread ("MIDI output"), sink (std::move (sinkToUse)), clock (std::move (clockToUse)),
      scratch ((size_t) maxMessageSize)
{
    startThread (juce::Thread::Priority::high);
}

TimedMidiSender::~TimedMidiSender()
{
    close();
}

int TimedMidiSender::close()
{
    signalThreadShouldExit();
    wake.signal();

    // The thread stops between two messages and its note-offs take at most closeBudgetMs, so it is
    // waited for however slow the output is: a thread killed inside the sink would leave the output
    // and its locks broken.
    stopThread (-1);
    return droppedClosing.exchange (0);
}

// Any thread: runs queueAll (ring, shared) on the ring this thread writes: the audio threads' own
// without any lock, or the shared one under its lock.
template <typename QueueAll>
void TimedMidiSender::withOwnRing (QueueAll&& queueAll)
{
    // One audio thread at a time, as hosts call an instance: one that arrives while another is
    // inside, which no host should do, takes the shared ring rather than break the other's writes.
    if (AudioThread::isCurrent() && ! audioRingInUse.exchange (true, std::memory_order_acquire))
    {
        queueAll (audioRing, false);
        audioRingInUse.store (false, std::memory_order_release);
        return;
    }

    lockSharedRing();
    queueAll (sharedRing, true);
    writeLock.exit();
}

// Any thread, as the only writer of that ring for now.
bool TimedMidiSender::queue (TicketedMidiRing& ring, bool shared, const juce::uint8* data, int size, double timeMs,
                             bool tracked)
{
    if (threadShouldExit() || data == nullptr || size <= 0 || size > maxMessageSize || ! ring.hasRoomFor (size))
    {
        ++dropped;
        return false;
    }

    // Only once its room is sure, so that every ticket taken is published.
    const auto ticket = nextTicket.fetch_add (1);

    if (shared)
        sharedTicketTaken();

    ring.write ({ ticket, timeMs, size, tracked }, data);

    if (tracked)
        ++trackedQueued;

    return true;
}

int TimedMidiSender::send (const juce::MidiBuffer& buffer, double startMs, double samplesPerSecond)
{
    if (samplesPerSecond <= 0.0)
        return buffer.getNumEvents();

    auto notTaken = 0;

    withOwnRing ([&] (TicketedMidiRing& ring, bool shared)
    {
        for (const auto metadata : buffer)
            if (! queue (ring, shared, metadata.data, metadata.numBytes,
                         startMs + 1000.0 * metadata.samplePosition / samplesPerSecond, false))
                ++notTaken;
    });

    wakeIfSleeping();
    return notTaken;
}

bool TimedMidiSender::send (const juce::uint8* data, int size, double timeMs)
{
    return sendOne (data, size, timeMs, false);
}

bool TimedMidiSender::sendTracked (const juce::uint8* data, int size, double timeMs)
{
    return sendOne (data, size, timeMs, true);
}

bool TimedMidiSender::sendOne (const juce::uint8* data, int size, double timeMs, bool tracked)
{
    bool taken = false;
    withOwnRing ([&] (TicketedMidiRing& ring, bool shared) { taken = queue (ring, shared, data, size, timeMs, tracked); });
    wakeIfSleeping();
    return taken;
}

MidiCable::Departures TimedMidiSender::departures() const
{
    // The count first: the times read after it are those of that message or a later one.
    const auto count = trackedHandedOver.load (std::memory_order_acquire);
    return { trackedQueued.load(), count, lastTrackedOutMs.load(), cableFreeMs.load() };
}

// Any thread: another sender inside may keep it waiting; an audio thread that finds one is counted.
void TimedMidiSender::lockSharedRing()
{
    if (writeLock.tryEnter())
        return;

    if (AudioThread::isCurrent())
        ++audioWaits;

    writeLock.enter();
}

void TimedMidiSender::wakeIfSleeping()
{
    if (sleeping.exchange (false))
        wake.signal();
}

// The sender's own thread: the ring whose oldest message holds the next ticket, with that message's
// header; none while that ticket's sender has not published it yet. Each ring's tickets rise, so
// the next one can only be at the front of one.
TicketedMidiRing* TimedMidiSender::ringWithNextTicket (TicketedMidiRing::Header& header)
{
    for (auto* ring : { &audioRing, &sharedRing })
        if (ring->peek (header) && header.ticket == nextToTake)
            return ring;

    return nullptr;
}

// The sender's own thread: moves messages from the rings to the waiting list in ticket order. False
// when it stopped at a ticket whose sender is still publishing it.
bool TimedMidiSender::takeFromRings()
{
    while (waitingSize < waitingBytes && ! threadShouldExit())
    {
        TicketedMidiRing::Header header {};
        auto* ring = ringWithNextTicket (header);

        if (ring == nullptr)
            return nextToTake == nextTicket.load();

        ring->take (header, scratch.data());
        ++nextToTake;

        const auto after = std::upper_bound (waiting.begin(), waiting.end(), header.timeMs,
                                             [] (double t, const Waiting& w) { return t < w.timeMs; });
        waiting.insert (after, { header.timeMs, juce::MidiMessage (scratch.data(), header.size), header.tracked });
        waitingSize += header.size;
    }

    return true;
}

// The sender's own thread: sends what is due, oldest first, until it is asked to stop.
void TimedMidiSender::sendDue (double now)
{
    auto due = waiting.begin();

    while (due != waiting.end() && due->timeMs <= now && ! threadShouldExit())
    {
        handToSink (due->message, due->tracked);
        waitingSize -= due->message.getRawDataSize();
        ++due;
    }

    waiting.erase (waiting.begin(), due);
}

// The sender's own thread: every message the output gets goes through here, and fills the cable
// from when the device has taken it; only the note-offs of closing's last release, which the held
// notes have forgotten already, go straight to the sink.
void TimedMidiSender::handToSink (const juce::MidiMessage& message, bool tracked)
{
    sink (message);
    heldNotes.follow (message.getRawData(), message.getRawDataSize());

    const auto outMs = cable.carry (message.getRawDataSize(), clock());
    cableFreeMs = outMs;

    if (tracked)
    {
        lastTrackedOutMs = outMs;
        trackedHandedOver.fetch_add (1, std::memory_order_release);
    }
}

// The sender's own thread, once it is asked to stop: the queued note-offs of held notes, then a
// note-off for each note still held, while the budget lasts; the rest of what is queued is never
// sent.
void TimedMidiSender::closeDown()
{
    const auto deadlineMs = clock() + closeBudgetMs;
    auto left = 0;

    for (const auto& w : waiting)
        if (! endHeldNote (w.message.getRawData(), w.message.getRawDataSize(), deadlineMs))
            ++left;

    waiting.clear();
    waitingSize = 0;

    TicketedMidiRing::Header header {};

    for (auto* ring : { &audioRing, &sharedRing })
    {
        while (ring->peek (header))
        {
            ring->take (header, scratch.data());

            if (! endHeldNote (scratch.data(), header.size, deadlineMs))
                ++left;
        }
    }

    left += releaseHeldNotes (deadlineMs);
    droppedClosing = left;
    dropped += left;
}

// The sender's own thread, closing: sends the message when it is a note-off of a held note and
// there is time left. A held note's note-off past that time is given up, so that the note is
// counted once. False when the message was not sent.
bool TimedMidiSender::endHeldNote (const juce::uint8* data, int size, double deadlineMs)
{
    if (! heldNotes.endsAHeldNote (data, size))
        return false;

    if (clock() >= deadlineMs)
    {
        heldNotes.follow (data, size);
        return false;
    }

    handToSink (juce::MidiMessage (data, size));
    return true;
}

// The sender's own thread, closing: a note-off for each note still held while there is time left;
// returns how many it could not send.
int TimedMidiSender::releaseHeldNotes (double deadlineMs)
{
    auto unsent = 0;

    heldNotes.releaseAll ([&] (const juce::MidiMessage& noteOff)
    {
        if (clock() < deadlineMs)
            sink (noteOff);
        else
            ++unsent;
    });

    return unsent;
}

void TimedMidiSender::run()
{
    while (! threadShouldExit())
    {
        // From here a message queued that this turn does not take makes the sleep below end at once.
        sleeping = true;
        const auto allPublished = takeFromRings();

        const auto now = clock();
        sendDue (now);

        // Wake for the next message due, for new messages, or at least every 100 ms; within 1 ms
        // while a sender is still publishing the next ticket.
        const auto longest = allPublished ? 100.0 : 1.0;
        const auto untilNext = waiting.empty() ? longest : juce::jlimit (0.0, longest, waiting.front().timeMs - now);
        wake.wait (juce::jmax (1, (int) untilNext));
    }

    closeDown();
}
