#include "tests/support/ProcessorFixture.h"

#include <gtest/gtest.h>

#include <pthread.h>
#include <sched.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <optional>
#include <cstring>
#include <thread>

JUCE_BEGIN_IGNORE_WARNINGS_GCC_LIKE ("-Wdeprecated-declarations")

namespace
{
thread_local bool sendsFlatOut = false;

// The first CPU the process may run on.
size_t firstAllowedCpu()
{
    cpu_set_t allowed;
    CPU_ZERO (&allowed);
    sched_getaffinity (0, sizeof (allowed), &allowed);

    for (size_t cpu = 0; cpu < CPU_SETSIZE; ++cpu)
        if (CPU_ISSET (cpu, &allowed))
            return cpu;

    return 0;
}

void pinCallingThreadTo (size_t cpu)
{
    cpu_set_t one;
    CPU_ZERO (&one);
    CPU_SET (cpu, &one);
    pthread_setaffinity_np (pthread_self(), sizeof (one), &one);
}

// A thread on one CPU sending notes to the processor's output as fast as it can, through the port
// manager and the output's timed sender, until it goes.
class FlatOutSender
{
public:
    FlatOutSender (MIDI_PORTS_Control& ports, size_t cpu)
        : thread ([this, &ports, cpu]
          {
              pinCallingThreadTo (cpu);
              sendsFlatOut = true;

              for (juce::uint8 note = 0; running; note = (juce::uint8) ((note + 1) & 0x7F))
              {
                  const juce::uint8 message[] { 0x90, note, 100 };
                  ports.sendMessageAt (MidiOrigin::hostPlay, message, 3, juce::Time::getMillisecondCounterHiRes());
              }
          })
    {
    }

    ~FlatOutSender()
    {
        running = false;
        thread.join();
    }

private:
    std::atomic<bool> running { true };
    std::thread thread;
};

// A host's worker thread on the flat-out sender's CPU, at real-time priority, whose first calls are
// a parameter write and a block, as VST3 hosts make them.
class FirstCallsAtRealTime
{
public:
    enum class Outcome { pending, returned, refused };

    FirstCallsAtRealTime (VorlanAudioProcessor& processor, size_t cpu, int index, float hostValue)
        : thread ([this, &processor, cpu, index, hostValue]
          {
              pinCallingThreadTo (cpu);
              sched_param parameter {};
              parameter.sched_priority = sched_get_priority_min (SCHED_FIFO);

              if (const auto refusal = pthread_setschedparam (pthread_self(), SCHED_FIFO, &parameter); refusal != 0)
              {
                  error = refusal;
                  outcome = Outcome::refused;
                  return;
              }

              processor.setParameter (index, hostValue);
              processor.processBlock (audio, midi);
              outcome = Outcome::returned;
          })
    {
    }

    ~FirstCallsAtRealTime() { thread.join(); }

    std::atomic<Outcome> outcome { Outcome::pending };
    int error = 0;   // read once the outcome is refused

private:
    juce::AudioBuffer<float> audio { 2, 512 };
    juce::MidiBuffer midi;
    std::thread thread;
};

// Polls without running the message loop: a send of the message thread's own would meet the held
// sender. The bound is generous: a loaded machine may leave the pinned threads waiting for their CPU.
::testing::AssertionResult waitUntil (const std::function<bool()>& condition, const char* awaited)
{
    for (int turn = 0; turn < 6000; ++turn)
    {
        if (condition())
            return ::testing::AssertionSuccess();

        std::this_thread::sleep_for (std::chrono::milliseconds (10));
    }

    return ::testing::AssertionFailure() << "still waiting for " << awaited << " after 60 s";
}

struct RealTimeThreadFirstCalls : ProcessorFixture
{
    RealTimeThreadFirstCalls()
    {
        // Reopened through timed senders; a flat-out sender meeting holdSender stays inside the
        // shared ring after its ticket, as one preempted there would.
        platform.midi.timedSenders = true;
        platform.midi.onSharedTicket = [this]
        {
            // Told from inside the wait, so that a hold asked for between a look and the wait is told too.
            while (sendsFlatOut && holdSender)
            {
                senderHeld = true;
                std::this_thread::yield();
            }

            senderHeld = false;
        };
        state.portControl->closeOutput();
        state.openMidiDevice (false, 0);
        state.clockSwitch = true;
    }

    // A value for the index that differs from the edit buffer's, so that writing it sends it.
    float newHostValueOf (int index)
    {
        const int maximum = state.rangeMax[index];
        return (float) ((state.hostProgramStore->editBuffer[index] + 1) % (maximum + 1)) / (float) maximum;
    }

    std::atomic<bool> holdSender { false }, senderHeld { false };
};
} // namespace

// A thread sending flat out to the output shares a CPU with the host's real-time thread, and holds
// the sender's shared ring or finds the state lock held by another thread when that thread makes its
// first calls: they return without waiting or spinning.
TEST_F (RealTimeThreadFirstCalls, NeverWaitNorSpin)
{
    struct Case { const char* what; bool stateLockHeld, senderHeld; };
    const Case cases[] { { "the state lock held", true, false }, { "the shared ring held", false, true } };
    const auto cpu = firstAllowedCpu();
    const FlatOutSender flatOut (*state.portControl, cpu);
    auto* output = platform.midi.output ("id1");
    ASSERT_NE (output, nullptr);

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);

        // What an earlier case left waiting goes out now, before the ring is held.
        {
            const StateLock::ScopedLockType sl (state.stateLock);
        }

        const auto index = 5;
        const auto hostValue = newHostValueOf (index);

        // However the case ends, the flat-out sender is let go, so that it can stop with the test.
        const auto letGo = juce::ScopeGuard { [this] { holdSender = false; } };
        holdSender = c.senderHeld;
        ASSERT_TRUE (waitUntil ([&] { return senderHeld.load() == c.senderHeld; }, "the flat-out sender held"));

        const auto stateLockWaits = processor.stateLockWaits();
        const auto senderWaits = output->audioThreadWaitsInSender();
        std::optional<StateLock::ScopedLockType> heldByAnotherThread;
        if (c.stateLockHeld)
            heldByAnotherThread.emplace (state.stateLock);

        FirstCallsAtRealTime first (processor, cpu, index, hostValue);
        const auto returned = waitUntil ([&] { return first.outcome != FirstCallsAtRealTime::Outcome::pending; },
                                         "the real-time thread's first calls to return");
        holdSender = false;
        heldByAnotherThread.reset();

        if (first.outcome == FirstCallsAtRealTime::Outcome::refused)
            GTEST_SKIP() << "SCHED_FIFO refused: " << std::strerror (first.error);

        EXPECT_TRUE (returned);
        EXPECT_EQ (processor.stateLockWaits(), stateLockWaits);
        EXPECT_EQ (output->audioThreadWaitsInSender(), senderWaits);
    }
}

JUCE_END_IGNORE_WARNINGS_GCC_LIKE
