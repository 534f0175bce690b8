#include "core/WakeSignal.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

namespace
{
// Polls for up to a few seconds; the waits below last a minute unless the signal ends them.
bool becomes (const std::atomic<bool>& flag)
{
    for (int i = 0; i < 5000 && ! flag; ++i)
        std::this_thread::sleep_for (std::chrono::milliseconds (1));
    return flag;
}
} // namespace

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
            wake.wait (60000);
            woken = true;
        });

        ASSERT_TRUE (becomes (waiting));
        if (! signalFirst)
            wake.signal();

        EXPECT_TRUE (becomes (woken)) << "the wait did not end";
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

    EXPECT_TRUE (becomes (woken));
    if (! woken)
        wake.signal();
    sleeper.join();
}
