#pragma once

#include "core/Platform.h"

#include <array>
#include <atomic>
#include <cstdint>

// What a bank transfer last asked the synthesizer for, and so which reply it may take: a slot
// dump answers request 05 for its bank and slot, a name request 10, a combo dump request 21. A
// reply to anything else (a late one from a cancelled transfer) must not move the transfer on.
// Any thread: written where requests are sent, read on the MIDI input thread.
class TransferBook
{
public:
    enum class Reply { programDump, name, comboDump };

    // The clock tells how long a stopped transfer's answer may still be on its way.
    explicit TransferBook (const Platform& clock);

    // A request went out; requests that fetch no slot are not noted. Asking again for what a
    // stopped transfer had asked leaves that answer set aside: the synthesizer answers both
    // requests, the first answer is taken as this one's and the second is dropped as a copy,
    // unless the slot was sent in between (see slotDumpSent).
    void noteRequest (int command, int bank, int slot);

    // A dump of the slot went out: the answers stopped transfers asked of it that are still on
    // their way hold what the slot held before, and come first, as the synthesizer answers in
    // order. Asked again, the slot's answers are dropped until those have come, and the next taken.
    void slotDumpSent (int bank, int slot);

    // Forgets the last request and those of stopped transfers, so that no reply is taken until
    // the next one and none is dropped.
    void clear();

    // A port in use closed: the answer to a request that went with the output, or that was to
    // come on the input, never comes, so none set aside is counted on; copies that still come
    // within the wait are dropped all the same.
    void portClosed();

    // The transfer stops: the answer to the request noted last may still be on its way and is
    // dropped when it comes in time, whatever it is: within the wait after delayMs, the longest its
    // request may still wait to leave. With nothing asked, what earlier stops set aside stays set
    // aside. While it runs, that answer is always found asked or set aside; one that came already
    // is set aside only for its copies.
    void stop (std::uint32_t delayMs = 0);

    // The reply answers the request noted last.
    bool answers (Reply reply, int bank, int slot) const;

    // The reply answers the request noted last, but a stopped transfer's answer to the same
    // request, from before the slot was sent, is still on its way and comes first: this is it.
    bool isFromBeforeTheSlotWasSent (Reply reply, int bank, int slot) const;

    // The reply is the late answer of a stopped transfer, or a copy of it, that came while it
    // could still be on its way.
    bool isLateAnswer (Reply reply, int bank, int slot) const;

    // MIDI input thread, once for each reply judged: what it answers is no longer on its way. In
    // the order the synthesizer answers: one from before the slot was sent, else the request noted
    // last, else one a stopped transfer set aside.
    void replyCame (Reply reply, int bank, int slot);

    // How long after a stop its answer is still waited for: well above the 72 ms a dump takes on
    // the cable, and short enough that the synthesizer's own later dump of that slot is taken.
    static constexpr std::uint32_t lateAnswerWaitMs = 1000;

    // Stops, each with its own answer set aside, that may follow each other within the wait.
    static constexpr size_t setAsideCapacity = 8;

private:
    static int keyOf (int command, int bank, int slot);
    bool staleAnswerDue (int key) const;

    const Platform& clock;

    // The key of the request noted last, with answeredFlag once its answer has come.
    static constexpr int none = -1;
    static constexpr int answeredFlag = 1 << 24;
    std::atomic<int> asked { none };

    // Each a key, how many answers to it are still on their way and how many of those hold what
    // the slot held before it was sent, in the upper half; the time of its stop in the lower; 0
    // when empty.
    std::array<std::atomic<std::uint64_t>, setAsideCapacity> setAside {};
    static_assert (std::atomic<std::uint64_t>::is_always_lock_free);
};
