/*
 * Checks that ShutdownSignals turns SIGTERM, SIGINT and SIGHUP into calls made later on the
 * message thread, never inside the handler, and that destroying it restores the previous SIGHUP
 * handler.
 */
#include "core/ShutdownSignals.h"
#include "tests/support/PumpUntil.h"
#include "tests/support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <csignal>

TEST (ShutdownSignals, TermIntAndHupEachCallBackOnTheMessageThread)
{
    int calls = 0;
    bool onMessageThread = true;

    {
        ShutdownSignals signals ([&]
        {
            ++calls;
            onMessageThread = onMessageThread && juce::MessageManager::getInstance()->isThisTheMessageThread();
        });

        for (auto signal : { SIGTERM, SIGINT, SIGHUP })
            std::raise (signal);

        EXPECT_EQ (calls, 0);   // nothing runs inside the signal handler
        ASSERT_TRUE (pumpUntil ([&] { return calls >= 3; }, "the three signals' calls on the message thread"));
        EXPECT_EQ (calls, 3);
        EXPECT_TRUE (onMessageThread);
    }

    // Gone, it puts back what was there before it.
    struct sigaction now {};
    // A null new action only reads the handler now installed.
    sigaction (SIGHUP, nullptr, &now);
    EXPECT_EQ (now.sa_handler, SIG_DFL);
}
