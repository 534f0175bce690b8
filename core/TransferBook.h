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

    // A dump of the slot went out after a stopped transfer had asked for it: that answer, still on
    // its way, holds what the slot held before, and comes first, as the synthesizer answers in
    // order. Asked again, the slot's first answer is dropped and the second taken.
    void slotDumpSent (int bank, int slot);

    // Forgets the last request and those of stopped transfers, so that no reply is taken until
    // the next one and none is dropped.
    void clear();

    // The transfer stops: the answer to the request noted last may still be on its way and is
    // dropped when it comes in time, whatever it is: within the wait after delayMs, the longest its
    // request may still wait to leave. With nothing asked, what earlier stops set aside stays set
    // aside. While it runs, that answer is always found asked or set aside.
    void stop (std::uint32_t delayMs = 0);

    // The reply answers the request noted last.
    bool answers (Reply reply, int bank, int slot) const;

    // The reply answers the request noted last, but is the stopped transfer's answer to the same
    // request, from before the slot was sent: true once, for the first such reply.
    bool takeAnswerFromBeforeTheSlotWasSent (Reply reply, int bank, int slot);

    // The reply is the late answer of a stopped transfer, or a copy of it, that came while it
    // could still be on its way.
    bool takeLateAnswer (Reply reply, int bank, int slot);

    // How long after a stop its answer is still waited for: well above the 72 ms a dump takes on
    // the cable, and short enough that the synthesizer's own later dump of that slot is taken.
    static constexpr std::uint32_t lateAnswerWaitMs = 1000;

    // Stops, each with its own answer set aside, that may follow each other within the wait.
    static constexpr size_t setAsideCapacity = 8;

private:
    static int keyOf (int command, int bank, int slot);

    const Platform& clock;

    static constexpr int none = -1;
    std::atomic<int> asked { none };

    // Each a key in the upper half, with its top bit set once the slot was sent after the stop,
    // and the time of its stop in the lower; 0 when empty.
    std::array<std::atomic<std::uint64_t>, setAsideCapacity> setAside {};
    static_assert (std::atomic<std::uint64_t>::is_always_lock_free);
};
