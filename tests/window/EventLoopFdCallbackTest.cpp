// A descriptor's callback that goes while the loop's round that found its descriptor readable is
// under way runs no more, though the loop took it for that round; one that stands runs.
#include "tests/support/PumpUntil.h"
#include "window/EventLoopFdCallback.h"

#include <gtest/gtest.h>

#include <array>
#include <fcntl.h>
#include <unistd.h>

namespace
{
struct Pipe
{
    Pipe() { EXPECT_EQ (pipe2 (fds.data(), O_NONBLOCK | O_CLOEXEC), 0); }
    ~Pipe()
    {
        close (fds[0]);
        close (fds[1]);
    }

    void fill() const { EXPECT_EQ (write (fds[1], "x", 1), 1); }
    void drain() const
    {
        char byte = 0;
        while (read (fds[0], &byte, 1) > 0) {}
    }

    std::array<int, 2> fds { -1, -1 };
};
} // namespace

TEST (EventLoopFdCallback, OneThatGoesInTheRoundThatFoundItReadableRunsNoMore)
{
    for (const bool goes : { true, false })
    {
        SCOPED_TRACE (goes ? "it goes in an earlier callback of the round" : "it stands");
        // The earlier pipe is made first: the loop runs the lower descriptor's callback first.
        Pipe earlier, later;
        int laterRan = 0;
        auto laterCallback = std::make_unique<EventLoopFdCallback> (later.fds[0], [&] { later.drain(); ++laterRan; });
        bool earlierRan = false;
        EventLoopFdCallback earlierCallback (earlier.fds[0], [&]
        {
            earlier.drain();
            if (goes)
                laterCallback.reset();
            earlierRan = true;
        });

        later.fill();
        earlier.fill();
        ASSERT_TRUE (pumpUntil ([&] { return earlierRan && (goes || laterRan > 0); }, "the round to run"));
        pumpMessages();
        EXPECT_EQ (laterRan, goes ? 0 : 1);
    }
}
