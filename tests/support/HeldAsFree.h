#pragma once

#include <gtest/gtest.h>

#include <string>

// Plays every pair of a first row and a second row (each with a name) twice: once where the rows
// meet a holding of the state lock (play's third argument true), once with the lock free, and
// expects both plays to end alike.
template <typename FirstRows, typename SecondRows, typename Play>
void expectEveryPairEndsAsWithTheLockFree (const FirstRows& firsts, const SecondRows& seconds,
                                           const std::string& joiner, Play&& play)
{
    for (const auto& first : firsts)
    {
        for (const auto& second : seconds)
        {
            SCOPED_TRACE (std::string (first.name) + joiner + second.name);
            const auto free = play (first, second, false);
            const auto held = play (first, second, true);
            EXPECT_EQ (held, free);
        }
    }
}
