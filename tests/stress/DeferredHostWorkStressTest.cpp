#include "core/DeferredHostWork.h"

#include "tests/support/TwoWritersAndATaker.h"

#include <gtest/gtest.h>

#include <array>

// Two audio threads add values and program changes to one room at once, far more than it holds,
// while a taker takes: nothing comes back broken, and each parameter ends on its thread's last
// value (under ThreadSanitizer too).
TEST (DeferredHostWorkStress, TwoAudioThreadsAndATaker)
{
    constexpr int rounds = 400, perThread = DeferredHostWork::numParameters / 2;
    DeferredHostWork room (4);
    std::array<int, DeferredHostWork::numParameters> values {};
    values.fill (-1);
    bool wellFormed = true;

    const auto write = [&room] (int thread)
    {
        const auto firstIndex = thread * perThread;

        for (int round = 0; round < rounds; ++round)
        {
            const juce::uint8 programChange[] { 0xC0, (juce::uint8) (round % 3) };
            room.addEvent (programChange, 2, false, 0.0);

            for (int index = firstIndex; index < firstIndex + perThread; ++index)
                room.addParameter (index, round % 128, 0.0);
        }
    };

    const auto takeAll = [&]
    {
        room.take ([&] (int index, int value, double) { values[(size_t) index] = value; },
                   [&] (const juce::uint8* data, int size, bool, double)
                   { wellFormed = wellFormed && size == 2 && data[0] == 0xC0 && data[1] < 3; },
                   [&] (int) { wellFormed = false; },
                   [&] (bool isBank, int value) { wellFormed = wellFormed && ! isBank && value < 3; });
    };

    writeOnTwoThreadsWhileTaking (write, takeAll);

    EXPECT_TRUE (wellFormed);

    for (int index = 0; index < DeferredHostWork::numParameters; ++index)
        EXPECT_EQ (values[(size_t) index], (rounds - 1) % 128) << index;
}
