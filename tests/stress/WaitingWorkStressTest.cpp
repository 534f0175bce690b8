#include "tests/support/ProcessorFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <thread>

JUCE_BEGIN_IGNORE_WARNINGS_GCC_LIKE ("-Wdeprecated-declarations")

namespace
{
struct WaitingWorkStress : ProcessorFixture
{
    void TestBody() override {}
};
} // namespace

// Another thread takes and lets go of the state lock over and over while the host's blocks meet
// it: whatever a block left waiting is on the cable once both have stopped, with no block and no
// taker after them, however the letting go and the leaving met.
TEST (WaitingWorkStress, NothingTheAudioThreadLeavesWaitsForAnotherTaker)
{
    WaitingWorkStress rig;
    rig.state.thruHostToOut = true;
    constexpr int rounds = 300, blocksPerRound = 20;

    for (int round = 0; round < rounds; ++round)
    {
        std::atomic<bool> audioDone { false };

        std::thread holder ([&]
        {
            while (! audioDone)
            {
                const StateLock::ScopedLockType sl (rig.state.stateLock);
                std::this_thread::yield();
            }
        });

        std::thread audio ([&]
        {
            for (int block = 0; block < blocksPerRound; ++block)
                rig.run ({ { 0, { 0xC0, (juce::uint8) (block % 2) } }, { 1, { 0x90, 60, 100 } } });

            audioDone = true;
        });

        audio.join();
        holder.join();

        const auto sent = rig.toSynth();
        const auto notes = std::count_if (sent.begin(), sent.end(), [] (const auto& s) { return s.bytes[0] == 0x90; });
        ASSERT_EQ (notes, blocksPerRound) << "round " << round << ": a note waits for another taker of the lock";
    }
}

JUCE_END_IGNORE_WARNINGS_GCC_LIKE
