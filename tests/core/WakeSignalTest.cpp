/*
 * Checks that a WakeSignal wait ends when it is signalled, whether the signal comes before the
 * wait begins or while it waits, and that an unsignalled wait ends at its time-out. Each waiter
 * runs on its own thread and sets atomic flags that the test thread polls with pumpUntil.
 */
#include "core/WakeSignal.h"
#include "tests/support/PumpUntil.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

TEST (WakeSignal, ASignalEndsAWaitWhetherItComesBeforeOrDuringIt)
{
    for (const bool signalFirst : { true, false })
    {
        SCOPED_TRACE (signalFirst ? "signalled before the wait" : "signalled during the wait");
        WakeSignal wake;
        std::atomic<bool> waiting { false }, woken { false };

        if (signalFirst)
        {
            // Senders may signal more than once before the thread comes to wait.
            wake.signal();
            wake.signal();
        }

        std::thread sleeper ([&]
        {
            waiting = true;
            // The time-out is long, so an end here is the signal's doing.
            wake.wait (60000);
            woken = true;
        });

        // The flag is set just before the wait, so a signal sent after this may reach it just
        // before the wait begins or during it; either must end it.
        ASSERT_TRUE (pumpUntil ([&] { return waiting.load(); }, "the thread to come to its wait"));
        if (! signalFirst)
            wake.signal();

        EXPECT_TRUE (pumpUntil ([&] { return woken.load(); }, "the signalled wait to end"));
        // If the wait never ended, one more signal lets join return instead of hanging the test.
        if (! woken)
            wake.signal();
        sleeper.join();
    }
}

TEST (WakeSignal, AWaitWithNoSignalEndsAtItsTimeOut)
{
    WakeSignal wake;
    std::atomic<bool> woken { false };
    std::thread sleeper ([&] { wake.wait (1); woken = true; });

    EXPECT_TRUE (pumpUntil ([&] { return woken.load(); }, "the wait to end at its time-out"));
    // Only a failed time-out reaches here; the signal keeps join from hanging.
    if (! woken)
        wake.signal();
    sleeper.join();
}
