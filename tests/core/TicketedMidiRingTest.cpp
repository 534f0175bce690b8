#include "core/TicketedMidiRing.h"

#include <gtest/gtest.h>

#include <atomic>

#if JUCE_LINUX
 #include <sys/resource.h>
 #include <sys/wait.h>
 #include <unistd.h>

namespace
{
long pageFaultsOnThisThread()
{
    rusage usage {};
    getrusage (RUSAGE_THREAD, &usage);
    return usage.ru_minflt + usage.ru_majflt;
}
}

// Round the ring more than twice after the process forked (as the framework does to ask a program
// for the desktop theme when the editor opens): every message comes back whole, in order, with its
// ticket, and the writes meet no copy-on-write fault on each ring page, which would stall the
// audio thread.
TEST (TicketedMidiRing, RoundsTheRingAfterAForkWithoutPageFaults)
{
    constexpr int ringBytes = 1 << 20;
    TicketedMidiRing ring (ringBytes);
    std::atomic<std::uint64_t> tickets { 0 };
    std::vector<juce::uint8> message (4000), out (4000);

    if (const auto child = fork(); child == 0)
        _exit (0);
    else
        ASSERT_GT (waitpid (child, nullptr, 0), 0);

    const auto faultsBefore = pageFaultsOnThisThread();
    std::uint64_t expectedTicket = 0;
    auto mismatches = 0;

    for (int written = 0, i = 0; written < 2 * ringBytes + ringBytes / 2; ++i)
    {
        const auto size = 1 + (i * 997) % (int) message.size();
        message[0] = (juce::uint8) i;
        message[(size_t) size - 1] = (juce::uint8) (i + 1);

        ASSERT_TRUE (ring.hasRoomFor (size));
        ring.write ({ tickets.fetch_add (1), 2.0 * i, 2.0 * i, size, MidiOrigin::hostPlay, false }, message.data());
        written += size;

        TicketedMidiRing::Header header {};
        ASSERT_TRUE (ring.peek (header));
        ring.take (header, out.data());
        mismatches += header.ticket != expectedTicket++ || header.size != size || header.timeMs != 2.0 * i
                      || out[0] != message[0] || out[(size_t) size - 1] != message[(size_t) size - 1];
    }

    EXPECT_LT (pageFaultsOnThisThread() - faultsBefore, 16);   // the stack's pages, not the ring's 256
    EXPECT_EQ (mismatches, 0);
}
#endif
