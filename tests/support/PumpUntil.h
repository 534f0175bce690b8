#pragma once

#include "tests/support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <memory>

// How long a test waits for what it awaits before it fails: enough for a machine several times
// slower than a developer's, loaded and under a sanitizer. What comes returns at once.
constexpr int longestWaitMs = 60000;

// Runs the message loop until the condition holds, however late a timer or another thread acts on a
// loaded machine; fails, naming what was awaited, when it still does not hold after timeoutMs.
//     ASSERT_TRUE (pumpUntil ([&] { return queue.isEmpty(); }, "the queued events to be taken"));
// Only a check that nothing happens pumps a fixed time instead.
inline ::testing::AssertionResult pumpUntil (const std::function<bool()>& condition, const juce::String& awaited,
                                             int timeoutMs = longestWaitMs)
{
    const auto start = juce::Time::getMillisecondCounterHiRes();
    for (;;)
    {
        if (condition())
            return ::testing::AssertionSuccess();
        const auto waited = juce::Time::getMillisecondCounterHiRes() - start;
        if (waited >= timeoutMs)
            return ::testing::AssertionFailure() << "still waiting for " << awaited << " after "
                                                 << juce::roundToInt (waited) << " ms";
        pumpMessages (5);
    }
}

// Runs the message loop until every message posted before the call (change messages, async
// updates, calls posted by other threads) has been delivered, since the loop delivers in order.
// What those deliveries post in turn, and timers, may still be on their way.
inline ::testing::AssertionResult pumpUntilDelivered (int timeoutMs = longestWaitMs)
{
    auto delivered = std::make_shared<std::atomic<bool>> (false);
    juce::MessageManager::callAsync ([delivered] { *delivered = true; });
    return pumpUntil ([delivered] { return delivered->load(); }, "the messages posted before to be delivered", timeoutMs);
}

// The same for a chain of messages, each delivery posting the next, at most `length` deep (a
// control's change message, then the host queue's, for instance).
inline ::testing::AssertionResult pumpUntilChainDelivered (int length)
{
    for (int link = 0; link < length; ++link)
        if (auto delivered = pumpUntilDelivered(); ! delivered)
            return delivered;
    return ::testing::AssertionSuccess();
}
