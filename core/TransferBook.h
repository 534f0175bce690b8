#pragma once

#include <atomic>

// What a bank transfer last asked the synthesizer for, and so which reply it may take: a slot
// dump answers request 05 for its bank and slot, a name request 10, a combo dump request 21. A
// reply to anything else (a late one from a cancelled transfer) must not move the transfer on.
// Any thread: written where requests are sent, read on the MIDI input thread.
class TransferBook
{
public:
    enum class Reply { programDump, name, comboDump };

    // A request went out; requests that fetch no slot are not noted. Asking again for what a
    // stopped transfer had asked wants its answer after all.
    void noteRequest (int command, int bank, int slot);

    // Forgets the last request and a stopped transfer's, so that no reply is taken until the
    // next one and none is dropped.
    void clear();

    // The transfer stops: the answer to the request noted last is still on its way and is dropped
    // when it comes, whatever it is.
    void stop();

    // The reply answers the request noted last.
    bool answers (Reply reply, int bank, int slot) const;

    // The reply is the late answer of a stopped transfer (true once).
    bool takeLateAnswer (Reply reply, int bank, int slot);

private:
    static int keyOf (int command, int bank, int slot);

    static constexpr int none = -1;
    std::atomic<int> asked { none };
    std::atomic<int> abandoned { none };
};
