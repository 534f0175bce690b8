#include "core/AudioThread.h"
#include "core/TimedMidiSender.h"
#include "tests/support/PumpUntil.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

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

        const auto end = juce::Time::getMillisecondCounter() + 5000;
        while (juce::Time::getMillisecondCounter() < end)
        {
            int total = 0;
            for (auto& r : received)
                total += r;
            if (total == taken)
                break;
            std::this_thread::sleep_for (std::chrono::milliseconds (5));
        }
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

        EXPECT_TRUE (pumpUntil ([&]
        {
            int total = 0;
            for (auto& r : received)
                total += r;
            return total == taken;
        }, "every message taken to go out", 10000));
    }

    for (auto& r : received)
        EXPECT_EQ (r.load(), messages);
    EXPECT_TRUE (inOrder.load());
}
