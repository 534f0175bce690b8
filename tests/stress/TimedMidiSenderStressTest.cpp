#include "core/AudioThread.h"
#include "core/TimedMidiSender.h"
#include "tests/support/PumpUntil.h"

#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <thread>

namespace
{
// Waits, before the sender goes, until it has handed over every message the threads gave it.
template <size_t threads>
::testing::AssertionResult allTakenWentOut (const std::array<std::atomic<int>, threads>& received, const std::atomic<int>& taken)
{
    return pumpUntil ([&]
    {
        int total = 0;
        for (auto& r : received)
            total += r;
        return total == taken;
    }, "every message taken to go out");
}
} // namespace

// Several threads sending at once, as the audio, MIDI input and message threads do: every message
// the sender took goes out exactly once, and each thread's messages keep their order.
TEST (TimedMidiSenderStress, ManySendersOneThread)
{
    constexpr int threads = 3, blocks = 2000;
    std::array<std::atomic<int>, threads> received {};
    std::atomic<bool> inOrder { true };
    std::array<int, threads> lastSeen {};
    lastSeen.fill (-1);

    std::atomic<int> taken { 0 };

    {
        TimedMidiSender sender ([&] (const juce::MidiMessage& m)
        {
            const auto thread = m.getChannel() - 1;
            const auto count = m.getPitchWheelValue();
            if (count <= lastSeen[(size_t) thread])
                inOrder = false;
            lastSeen[(size_t) thread] = count;
            ++received[(size_t) thread];
        });

        std::vector<std::thread> senders;
        for (int t = 0; t < threads; ++t)
            senders.emplace_back ([&, t]
            {
                juce::MidiBuffer buffer;
                for (int i = 0; i < blocks; ++i)
                {
                    buffer.clear();
                    buffer.addEvent (juce::MidiMessage::pitchWheel (t + 1, i), 0);
                    while (sender.send (buffer, juce::Time::getMillisecondCounterHiRes(), 1000.0) != 0)
                        std::this_thread::yield();
                    ++taken;
                }
            });

        for (auto& s : senders)
            s.join();

        EXPECT_TRUE (allTakenWentOut (received, taken));
    }

    for (auto& r : received)
        EXPECT_EQ (r.load(), blocks);
    EXPECT_TRUE (inOrder.load());
}

// Audio threads writing their own ring without a lock beside threads writing the shared one, all
// flat out, the sending thread taking from both in ticket order: every message taken goes out
// exactly once and each thread's keep their order. Two of the audio threads send at once, which
// hosts never do, so the one that finds the other inside takes the shared ring.
TEST (TimedMidiSenderStress, AudioRingBesideSharedRingFlatOut)
{
    constexpr int audioThreads = 2, threads = 4, messages = 16000;   // a pitch bend counts up to 16,383
    std::array<std::atomic<int>, threads> received {};
    std::array<int, threads> lastSeen {};
    lastSeen.fill (-1);
    std::atomic<bool> inOrder { true };
    std::atomic<int> taken { 0 };

    {
        TimedMidiSender sender ([&] (const juce::MidiMessage& m)
        {
            const auto thread = (size_t) m.getChannel() - 1;
            const auto count = m.getPitchWheelValue();
            if (count <= lastSeen[thread])
                inOrder = false;
            lastSeen[thread] = count;
            ++received[thread];
        });

        std::vector<std::thread> senders;
        for (int t = 0; t < threads; ++t)
            senders.emplace_back ([&, t]
            {
                if (t < audioThreads)
                    AudioThread::markCurrent();

                for (int i = 0; i < messages; ++i)
                {
                    const auto message = juce::MidiMessage::pitchWheel (t + 1, i);
                    while (! sender.send (message.getRawData(), message.getRawDataSize(), juce::Time::getMillisecondCounterHiRes()))
                        std::this_thread::yield();
                    ++taken;
                }
            });

        for (auto& s : senders)
            s.join();

        EXPECT_TRUE (allTakenWentOut (received, taken));
    }

    for (auto& r : received)
        EXPECT_EQ (r.load(), messages);
    EXPECT_TRUE (inOrder.load());
}

// Tracked dumps handed over on the sender's own clock while another thread withdraws them at any
// moment, and a host thread plays beside them: each dump is handed to the device or withdrawn,
// never both and never neither, and the counts say exactly which.
TEST (TimedMidiSenderStress, WithdrawingRacesTheHandOver)
{
    constexpr int dumps = 3000;
    std::atomic<int> dumpsOut { 0 };
    std::vector<juce::uint8> dump (228, 0x10);
    dump.front() = 0xF0;
    dump.back() = 0xF7;

    TimedMidiSender sender ([&] (const juce::MidiMessage& m)
    {
        if (m.getRawDataSize() == (int) dump.size())
            ++dumpsOut;
    },
    // A clock far ahead of the cable, so that the cable is always free when the sender looks.
    [] { return 1000.0 * juce::Time::getMillisecondCounterHiRes(); });

    std::atomic<bool> playing { true };
    std::thread host ([&]
    {
        const juce::uint8 note[] { 0x90, 60, 100 };
        while (playing)
        {
            sender.send (note, 3, 0.0);
            std::this_thread::yield();
        }
    });

    std::thread withdrawer ([&]
    {
        for (int i = 0; i < dumps; ++i)
        {
            while (! sender.sendTracked (dump.data(), (int) dump.size(), 0.0))
                std::this_thread::yield();

            if (i % 3 != 0)
                sender.withdrawTracked();
        }
    });

    withdrawer.join();
    playing = false;
    host.join();

    ASSERT_TRUE (pumpUntil ([&]
    {
        const auto d = sender.departures();
        return d.count + d.withdrawn == (std::uint64_t) dumps && d.count == (std::uint64_t) dumpsOut.load();
    }, "every dump to be handed over or withdrawn"));

    const auto settled = sender.departures();
    EXPECT_EQ (settled.queued, (std::uint64_t) dumps);
    EXPECT_GT (settled.withdrawn, 0u);
}
