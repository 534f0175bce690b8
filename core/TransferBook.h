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

    // A request went out; requests that fetch no slot are not noted.
    void noteRequest (int command, int bank, int slot);

    // Forgets the last request, so that no reply is taken until the next one.
    void clear();

    // The reply answers the request noted last.
    bool answers (Reply reply, int bank, int slot) const;

private:
    static int keyOf (int command, int bank, int slot);

    static constexpr int none = -1;
    std::atomic<int> asked { none };
};
