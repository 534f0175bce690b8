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
                             CableLane lane)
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

    ring.write ({ ticket, timeMs, size, lane }, data);

    if (lane == CableLane::windowTracked)
        ++trackedQueued;

    return true;
}

int TimedMidiSender::send (const juce::MidiBuffer& buffer, double startMs, double samplesPerSecond, CableLane lane)
{
    if (samplesPerSecond <= 0.0)
        return buffer.getNumEvents();

    auto notTaken = 0;

    withOwnRing ([&] (TicketedMidiRing& ring, bool shared)
    {
        for (const auto metadata : buffer)
            if (! queue (ring, shared, metadata.data, metadata.numBytes,
                         startMs + 1000.0 * metadata.samplePosition / samplesPerSecond, lane))
                ++notTaken;
    });

    wakeIfSleeping();
    return notTaken;
}

bool TimedMidiSender::send (const juce::uint8* data, int size, double timeMs, CableLane lane)
{
    bool taken = false;
    withOwnRing ([&] (TicketedMidiRing& ring, bool shared) { taken = queue (ring, shared, data, size, timeMs, lane); });
    wakeIfSleeping();
    return taken;
}

bool TimedMidiSender::sendTracked (const juce::uint8* data, int size, double timeMs)
{
    return send (data, size, timeMs, CableLane::windowTracked);
}

MidiCable::Departures TimedMidiSender::departures() const
{
    // The count first: the times read after it are those of that message or a later one.
    const auto count = trackedHandedOver.load (std::memory_order_acquire);
    return { trackedQueued.load(), count, trackedWithdrawn.load(), lastTrackedOutMs.load(), cableFreeMs.load() };
}

void TimedMidiSender::withdrawTracked()
{
    const auto queued = trackedQueued.load();
    auto settled = trackedSettled.load();

    while (settled < queued)
    {
        if (trackedSettled.compare_exchange_weak (settled, queued))
        {
            trackedWithdrawn += queued - settled;
            return;
        }
    }
}

// The sender's own thread, about to hand over the tracked message of that number: false when it
// was withdrawn.
bool TimedMidiSender::claimTracked (std::uint64_t number)
{
    auto settled = trackedSettled.load();

    while (settled <= number)
        if (trackedSettled.compare_exchange_weak (settled, number + 1))
            return true;

    return false;
}

std::uint64_t TimedMidiSender::askForPass()
{
    const auto pass = ++passesAsked;
    wake.signal();
    return pass;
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
        waiting.insert (after, { header.timeMs, juce::MidiMessage (scratch.data(), header.size), header.lane,
                                 numberTaken (header.lane) });
        waitingSize += header.size;
    }

    return true;
}

// The sender's own thread: sends what is due, oldest first, until it is asked to stop; a window
// message that waits for the cable keeps the window's later ones waiting behind it. Returns
// whether one waits.
bool TimedMidiSender::sendDue (double now)
{
    auto kept = waiting.begin();
    auto windowHeld = false;

    for (auto due = waiting.begin(); due != waiting.end(); ++due)
    {
        const auto isWindow = due->lane != CableLane::host;

        if (isWithdrawn (due->lane, due->trackedNumber))
        {
            waitingSize -= due->message.getRawDataSize();
            continue;
        }

        if (due->timeMs > now || threadShouldExit()
            || (isWindow && (windowHeld || waitsForTheCable (due, now))))
        {
            windowHeld = windowHeld || (isWindow && due->timeMs <= now);

            if (kept != due)
                *kept = std::move (*due);

            ++kept;
            continue;
        }

        handOver (*due);
        waitingSize -= due->message.getRawDataSize();
    }

    waiting.erase (kept, waiting.end());
    return windowHeld;
}

// The sender's own thread: a long window message goes onto the cable only when everything handed
// before it is out and no host message is due, so it alone holds the host back.
bool TimedMidiSender::waitsForTheCable (std::vector<Waiting>::const_iterator message, double now) const
{
    if (message->message.getRawDataSize() <= longMessageBytes)
        return false;

    if (cable.freeAtMs() > now)
        return true;

    for (auto later = std::next (message); later != waiting.end() && later->timeMs <= now; ++later)
        if (later->lane == CableLane::host)
            return true;

    return false;
}

// The sender's own thread: a tracked message withdrawn meanwhile is dropped here, as it would
// have gone.
void TimedMidiSender::handOver (const Waiting& message)
{
    const auto tracked = message.lane == CableLane::windowTracked;

    if (! tracked || claimTracked (message.trackedNumber))
        handToSink (message.message, tracked);
}

// The sender's own thread, as it takes a message from a ring: a tracked one's place among them.
std::uint64_t TimedMidiSender::numberTaken (CableLane lane)
{
    return lane == CableLane::windowTracked ? trackedTaken++ : 0;
}

// The sender's own thread: it settles a tracked message only as it hands it over, so one still
// waiting that is settled was withdrawn.
bool TimedMidiSender::isWithdrawn (CableLane lane, std::uint64_t trackedNumber) const
{
    return lane == CableLane::windowTracked && trackedNumber < trackedSettled.load();
}

// The sender's own thread: when to look again: at the next message due, or, while a window
// message waits for the cable, once the cable is free.
double TimedMidiSender::nextWakeMs (double now, bool windowHeld) const
{
    const auto next = std::upper_bound (waiting.begin(), waiting.end(), now,
                                        [] (double t, const Waiting& w) { return t < w.timeMs; });
    auto wakeMs = next != waiting.end() ? next->timeMs : now + 100.0;

    if (windowHeld)
        wakeMs = juce::jmin (wakeMs, juce::jmax (now, cable.freeAtMs()));

    return wakeMs;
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

// The sender's own thread, once it is asked to stop: the lift of every pedal held down, the queued
// note-offs of held notes, then a note-off for each note still held, while the budget lasts; the
// pedals go first, so that the notes that do get their note-offs stop sounding. The rest of what
// is queued is never sent.
void TimedMidiSender::closeDown()
{
    const auto deadlineMs = clock() + closeBudgetMs;
    auto left = liftPedals (deadlineMs);

    // A withdrawn message was never to be sent, so it is not counted.
    for (const auto& w : waiting)
        if (! isWithdrawn (w.lane, w.trackedNumber) && ! endHeldNote (w.message.getRawData(), w.message.getRawDataSize(), deadlineMs))
            ++left;

    waiting.clear();
    waitingSize = 0;

    TicketedMidiRing::Header header {};

    for (auto* ring : { &audioRing, &sharedRing })
    {
        while (ring->peek (header))
        {
            ring->take (header, scratch.data());

            if (! isWithdrawn (header.lane, numberTaken (header.lane)) && ! endHeldNote (scratch.data(), header.size, deadlineMs))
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

// The sender's own thread, closing: the lift of each pedal held down, then a note-off for each
// note still held, while there is time left; each returns how many it could not send.
int TimedMidiSender::liftPedals (double deadlineMs)
{
    auto unsent = 0;
    heldNotes.liftPedals ([&] (const juce::MidiMessage& lift) { unsent += sendBeforeDeadline (lift, deadlineMs) ? 0 : 1; });
    return unsent;
}

int TimedMidiSender::releaseHeldNotes (double deadlineMs)
{
    auto unsent = 0;
    heldNotes.releaseNotes ([&] (const juce::MidiMessage& noteOff) { unsent += sendBeforeDeadline (noteOff, deadlineMs) ? 0 : 1; });
    return unsent;
}

// The sender's own thread, closing: a message the held notes have forgotten already goes straight
// to the sink while there is time left.
bool TimedMidiSender::sendBeforeDeadline (const juce::MidiMessage& message, double deadlineMs)
{
    if (clock() >= deadlineMs)
        return false;

    sink (message);
    return true;
}

void TimedMidiSender::run()
{
    while (! threadShouldExit())
    {
        const auto pass = passesAsked.load();

        // From here a message queued that this turn does not take makes the sleep below end at once.
        sleeping = true;
        const auto allPublished = takeFromRings();

        const auto now = clock();
        const auto windowHeld = sendDue (now);
        passesDone = pass;

        // Wake for the next message due, for new messages, or at least every 100 ms; within 1 ms
        // while a sender is still publishing the next ticket.
        const auto longest = allPublished ? 100.0 : 1.0;
        const auto untilNext = juce::jlimit (0.0, longest, nextWakeMs (now, windowHeld) - now);
        wake.wait (juce::jmax (1, (int) untilNext));
    }

    closeDown();
}
