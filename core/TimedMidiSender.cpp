#include "core/TimedMidiSender.h"

#include "core/AudioThread.h"
#include "core/NoteKey.h"

#include <limits>

namespace
{
// The key of an on-screen note-on (noteOn) or note-off (! noteOn); -1 for any other message.
int onScreenKey (MidiOrigin origin, const juce::MidiMessage& message, bool noteOn)
{
    const auto* data = message.getRawData();
    const auto key = origin == MidiOrigin::windowPlay ? NoteKey::of (data, message.getRawDataSize()) : -1;
    return key >= 0 && NoteKey::isNoteOn (data) == noteOn ? key : -1;
}
} // namespace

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
                             double playedMs, MidiOrigin origin, bool tracked)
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

    ring.write ({ ticket, timeMs, playedMs, size, origin, tracked }, data);

    if (tracked)
        ++trackedQueued;

    return true;
}

int TimedMidiSender::send (const juce::MidiBuffer& buffer, double startMs, double samplesPerSecond, MidiOrigin origin,
                           double delayMs)
{
    if (samplesPerSecond <= 0.0)
        return buffer.getNumEvents();

    auto notTaken = 0;

    withOwnRing ([&] (TicketedMidiRing& ring, bool shared)
    {
        for (const auto metadata : buffer)
        {
            const auto timeMs = startMs + 1000.0 * metadata.samplePosition / samplesPerSecond;

            if (! queue (ring, shared, metadata.data, metadata.numBytes, timeMs, timeMs - delayMs, origin, false))
                ++notTaken;
        }
    });

    wakeIfSleeping();
    return notTaken;
}

bool TimedMidiSender::send (const juce::uint8* data, int size, double timeMs, MidiOrigin origin, double delayMs)
{
    bool taken = false;
    withOwnRing ([&] (TicketedMidiRing& ring, bool shared)
                 { taken = queue (ring, shared, data, size, timeMs, timeMs - delayMs, origin, false); });
    wakeIfSleeping();
    return taken;
}

bool TimedMidiSender::sendTracked (const juce::uint8* data, int size, double timeMs)
{
    bool taken = false;
    withOwnRing ([&] (TicketedMidiRing& ring, bool shared)
                 { taken = queue (ring, shared, data, size, timeMs, timeMs, MidiOrigin::transfer, true); });
    wakeIfSleeping();
    return taken;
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
    while (waitingSize - heldSize < waitingBytes && ! threadShouldExit())
    {
        TicketedMidiRing::Header header {};
        auto* ring = ringWithNextTicket (header);

        if (ring == nullptr)
            return nextToTake == nextTicket.load();

        ring->take (header, scratch.data());
        ++nextToTake;

        if (! keep (header))
            continue;

        const auto after = std::upper_bound (waiting.begin(), waiting.end(), header.timeMs,
                                             [] (double t, const Waiting& w) { return t < w.timeMs; });
        const auto taken = waiting.insert (after, { header.timeMs, header.playedMs, juce::MidiMessage (scratch.data(), header.size),
                                                    header.origin, header.tracked, header.ticket,
                                                    numberTaken (header.tracked), header.timeMs });
        waitingSize += header.size;
        heldSize += taken->waitsForTheCable() ? header.size : 0;
    }

    return true;
}

// The sender's own thread: whether a message taken from a ring has room in the waiting list. Those
// that wait for the cable have room of their own, so that however many the window gives, the
// messages behind them in the rings are taken at their time; one beyond it is dropped and counted.
bool TimedMidiSender::keep (const TicketedMidiRing::Header& header)
{
    if (header.tracked || ! CableOrder::isLong (header.origin, header.size) || heldSize + header.size <= heldWaitingBytes)
        return true;

    ++dropped;
    return false;
}

// The sender's own thread: hands over whatever may go now, until nothing more may; what one
// hand-over frees (a message it followed, the cable) may let another go.
void TimedMidiSender::sendDue (double now)
{
    while (handOverWhatMayGo (now))
    {
    }
}

// The sender's own thread: one look over what waits, in time order. A message goes when it is due
// and follows (see CableOrder) no message given before it that stays, so that what follows a
// message given a later time, or held for the cable, waits for it. Then one long message free to go
// (see judgeWhatMayGo) goes when the cable is free, what goes at its time and is due has gone, and
// nothing of that would be late by toleratedLatenessMs or more by the moment it starts, so it alone,
// and a thread that woke late, hold those back. Returns whether it handed anything over.
bool TimedMidiSender::handOverWhatMayGo (double now)
{
    dropWithdrawn();
    const auto freeMs = juce::jmax (now, cable.freeAtMs());
    const auto longToGo = judgeWhatMayGo (now, freeMs);

    if (longToGo < waiting.size() && cableIsFreeForALongMessage (now) && ! somethingOnTimeGoesFirst (freeMs))
        goes[longToGo] = true;

    auto handed = false;
    auto kept = waiting.begin();

    for (size_t i = 0; i < waiting.size(); ++i)
    {
        auto& w = waiting[i];

        if (goes[i] && ! threadShouldExit())
        {
            handOver (w);
            waitingSize -= w.message.getRawDataSize();
            heldSize -= w.waitsForTheCable() ? w.message.getRawDataSize() : 0;
            handed = true;
            continue;
        }

        if (&*kept != &w)
            *kept = std::move (w);

        ++kept;
    }

    waiting.erase (kept, waiting.end());
    return handed;
}

// The sender's own thread: a withdrawn tracked message is never sent and holds nothing back.
void TimedMidiSender::dropWithdrawn()
{
    const auto withdrawn = std::remove_if (waiting.begin(), waiting.end(),
                                           [this] (const Waiting& w) { return isWithdrawn (w.tracked, w.trackedNumber); });

    for (auto w = withdrawn; w != waiting.end(); ++w)
    {
        waitingSize -= w->message.getRawDataSize();
        heldSize -= w->waitsForTheCable() ? w->message.getRawDataSize() : 0;
    }

    waiting.erase (withdrawn, waiting.end());
}

// The sender's own thread: marks in goes what is due and free to go but for the long messages, and
// in couldGo what would be free to go by the time the cable is free, with every long message
// staying. Returns the long message due and free to go that goes first (waiting.size() for none):
// the one that the first message held back that goes at its time waits for, so that a host message
// waits for no other dump than those it follows, or else the first in time order.
size_t TimedMidiSender::judgeWhatMayGo (double now, double freeMs)
{
    const auto none = waiting.size();
    goes.assign (none, false);
    couldGo.assign (none, false);
    waitsFor.assign (none, none);
    staying.fill (std::numeric_limits<std::uint64_t>::max());
    auto firstLong = none, firstHeldFor = none;

    for (size_t i = 0; i < waiting.size() && waiting[i].timeMs <= freeMs; ++i)
    {
        auto& w = waiting[i];
        const auto followed = stayingOneFollowed (i);
        const auto free = followed == none;
        const auto isLong = w.waitsForTheCable();

        couldGo[i] = free && ! isLong && startsNoEarlierThan (w) <= freeMs;
        goes[i] = couldGo[i] && w.timeMs <= now;

        if (const auto key = onScreenKey (w.origin, w.message, true); goes[i] && key >= 0)
            lateNoteOns.judgedToGo (key);

        if (free && isLong && w.timeMs <= now)
        {
            waitsFor[i] = i;
            firstLong = juce::jmin (firstLong, i);
        }
        else if (! free)
        {
            waitsFor[i] = waitsFor[followed];
        }

        if (! free && CableOrder::goesAtItsTime (w.origin) && firstHeldFor == none)
            firstHeldFor = waitsFor[i];

        if (! goes[i] && w.ticket < staying[(size_t) w.origin])
        {
            staying[(size_t) w.origin] = w.ticket;
            stayingAt[(size_t) w.origin] = i;
        }
    }

    return firstHeldFor != none ? firstHeldFor : firstLong;
}

// The sender's own thread, judging in time order: a message given before waiting[index] that stays
// (one earlier in time order and judged already) and that it follows; waiting.size() for none.
size_t TimedMidiSender::stayingOneFollowed (size_t index) const
{
    const auto& message = waiting[index];
    const auto* data = message.message.getRawData();
    const auto size = message.message.getRawDataSize();

    for (size_t o = 0; o < staying.size(); ++o)
    {
        const auto earlier = (MidiOrigin) o;

        if (staying[o] >= message.ticket)
            continue;

        if (CableOrder::followsAll (message.origin, earlier))
            return stayingAt[o];

        if (CableOrder::followsSome (message.origin, earlier))
            for (size_t j = 0; j < index; ++j)
                if (! goes[j] && waiting[j].origin == earlier && waiting[j].ticket < message.ticket
                    && CableOrder::mustFollow (message.origin, data, size, earlier, waiting[j].message.getRawData(),
                                               waiting[j].message.getRawDataSize()))
                    return j;
    }

    return waiting.size();
}

// The sender's own thread, judging: the earliest a message may start on the cable: its time, but an
// on-screen note-off no earlier than as much later than played as its note-on started, and none
// while that note-on is judged to go and not handed over yet. What timed the note-off later than
// played counts towards that lateness, never on top of it. Once its time has come, it goes when
// the cable would start it no earlier than that.
double TimedMidiSender::startsNoEarlierThan (Waiting& message)
{
    const auto key = onScreenKey (message.origin, message.message, false);

    if (key < 0)
        return message.notBeforeMs;

    const auto lateMs = lateNoteOns.takeFor (key);

    if (lateMs == LateNoteOns::onItsWay)
        return lateMs;

    message.notBeforeMs = juce::jmax (message.notBeforeMs, message.playedMs + lateMs);
    return message.notBeforeMs;
}

// The sender's own thread: the cable counts as free for a long message once the long one before it
// is out and what is left on it is no more than one channel message, the cable's own precision.
bool TimedMidiSender::cableIsFreeForALongMessage (double now) const
{
    return longOutMs <= now && cable.freeAtMs() - now < freeWithinMs;
}

// The sender's own thread, judging: whether a message that goes at its time goes before a long
// message would: one that goes now, so that the long message is judged against the cable with it,
// or one that could go by the moment the cable is free and would by then be late by
// toleratedLatenessMs or more. The host's messages are handed over as late as the thread wakes,
// and the cable is free as late after them, so a dense host's next message is often due just
// before it: held back by the long message, it is late by that and a little more.
bool TimedMidiSender::somethingOnTimeGoesFirst (double freeMs) const
{
    for (size_t i = 0; i < waiting.size() && waiting[i].timeMs <= freeMs; ++i)
        if (couldGo[i] && CableOrder::goesAtItsTime (waiting[i].origin)
            && (goes[i] || waiting[i].timeMs <= freeMs - toleratedLatenessMs))
            return true;

    return false;
}

// The sender's own thread: a tracked message withdrawn meanwhile is dropped here, as it would
// have gone.
void TimedMidiSender::handOver (const Waiting& message)
{
    if (! message.tracked || claimTracked (message.trackedNumber))
        handToSink (message.message, message.tracked, message.waitsForTheCable());

    // An on-screen note-on starts on the cable once what was handed before it is out, late by
    // whatever held it back since it was played; its note-off goes as much later than played.
    if (const auto key = onScreenKey (message.origin, message.message, true); key >= 0)
    {
        const auto startMs = cable.freeAtMs() - MidiCable::wireTimeMs (message.message.getRawDataSize());
        lateNoteOns.handedOver (key, startMs - message.playedMs);
    }
}

// The sender's own thread, as it takes a message from a ring: a tracked one's place among them.
std::uint64_t TimedMidiSender::numberTaken (bool tracked)
{
    return tracked ? trackedTaken++ : 0;
}

// The sender's own thread: it settles a tracked message only as it hands it over, so one still
// waiting that is settled was withdrawn.
bool TimedMidiSender::isWithdrawn (bool tracked, std::uint64_t trackedNumber) const
{
    return tracked && trackedNumber < trackedSettled.load();
}

// The sender's own thread: when to look again: at the next message due (an on-screen note-off whose
// time has come may start later), or, while a long message waits for the cable, once it is free.
double TimedMidiSender::nextWakeMs (double now) const
{
    const auto next = std::upper_bound (waiting.begin(), waiting.end(), now,
                                        [] (double t, const Waiting& w) { return t < w.timeMs; });
    auto wakeMs = next != waiting.end() ? next->timeMs : now + 100.0;

    for (auto w = waiting.begin(); w != next; ++w)
        if (w->notBeforeMs > now)
            wakeMs = juce::jmin (wakeMs, w->notBeforeMs);

    const auto cableFreeForALongMs = juce::jmax (longOutMs, cable.freeAtMs() - freeWithinMs);

    if (cableFreeForALongMs > now && std::any_of (waiting.begin(), next, [] (const Waiting& w) { return w.waitsForTheCable(); }))
        wakeMs = juce::jmin (wakeMs, cableFreeForALongMs);

    return wakeMs;
}

// The sender's own thread: every message the output gets goes through here, and fills the cable
// from when the device has taken it; only the note-offs of closing's last release, which the held
// notes have forgotten already, go straight to the sink.
void TimedMidiSender::handToSink (const juce::MidiMessage& message, bool tracked, bool takesTheCable)
{
    sink (message);
    heldNotes.follow (message.getRawData(), message.getRawDataSize());

    const auto outMs = cable.carry (message.getRawDataSize(), clock());
    cableFreeMs = outMs;

    if (takesTheCable)
        longOutMs = outMs;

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
        if (! isWithdrawn (w.tracked, w.trackedNumber) && ! endHeldNote (w.message.getRawData(), w.message.getRawDataSize(), deadlineMs))
            ++left;

    waiting.clear();
    waitingSize = 0;

    TicketedMidiRing::Header header {};

    for (auto* ring : { &audioRing, &sharedRing })
    {
        while (ring->peek (header))
        {
            ring->take (header, scratch.data());

            if (! isWithdrawn (header.tracked, numberTaken (header.tracked)) && ! endHeldNote (scratch.data(), header.size, deadlineMs))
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
        sendDue (now);
        passesDone = pass;

        // Wake for the next message due, to the cable's precision, for new messages, or at least
        // every 100 ms; within 1 ms while a sender is still publishing the next ticket.
        const auto longest = allPublished ? 100.0 : 1.0;
        wake.wait (juce::jlimit (minimumWaitMs, longest, nextWakeMs (now) - now));
    }

    closeDown();
}
