#include "core/TimedMidiSender.h"

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <thread>

namespace
{
using Bytes = std::vector<juce::uint8>;

// A sender on a clock the test moves, and what reached its sink.
struct SenderTest : ::testing::Test
{
    std::atomic<double> now { 1000.0 };
    std::mutex lock;
    std::vector<Bytes> sent;
    TimedMidiSender sender { [this] (const juce::MidiMessage& m)
                             {
                                 const std::lock_guard<std::mutex> g (lock);
                                 sent.emplace_back (m.getRawData(), m.getRawData() + m.getRawDataSize());
                             },
                             [this] { return now.load(); } };

    // Moves the clock and waits (up to waitMs) until `count` messages have gone out.
    std::vector<Bytes> at (double ms, size_t count, int waitMs = 5000)
    {
        now = ms;
        for (int i = 0; i < waitMs; ++i)
        {
            sender.poke();
            {
                const std::lock_guard<std::mutex> g (lock);
                if (sent.size() >= count)
                    return sent;
            }
            std::this_thread::sleep_for (std::chrono::milliseconds (1));
        }
        const std::lock_guard<std::mutex> g (lock);
        return sent;
    }

    static juce::MidiBuffer block (std::initializer_list<std::pair<int, Bytes>> events)
    {
        juce::MidiBuffer buffer;
        for (const auto& [position, bytes] : events)
            buffer.addEvent (bytes.data(), (int) bytes.size(), position);
        return buffer;
    }
};
}

TEST_F (SenderTest, SendsEachMessageWhenItsTimeHasCome)
{
    // Positions at 1000 per second count milliseconds after the start.
    EXPECT_EQ (sender.send (block ({ { 0, { 0xF8 } }, { 10, { 0xFB } } }), 1010.0, 1000.0), 0);
    EXPECT_EQ (sender.send (block ({ { 0, { 0x90, 60, 1 } }, { 0, { 0x80, 60, 0 } } }), 1015.0, 1000.0), 0);
    EXPECT_EQ (sender.send (block ({ { 48, { 0xFC } } }), 1000.0, 48000.0), 0);   // 1 ms at 48 kHz

    EXPECT_EQ (at (1000.5, 1, 20), std::vector<Bytes> {});
    EXPECT_EQ (at (1001.0, 1), (std::vector<Bytes> { { 0xFC } }));
    EXPECT_EQ (at (1015.0, 4), (std::vector<Bytes> { { 0xFC }, { 0xF8 }, { 0x90, 60, 1 }, { 0x80, 60, 0 } }));
    EXPECT_EQ (at (1020.0, 5).back(), (Bytes { 0xFB }));
}

TEST_F (SenderTest, HoldsTheLargestBurstAndCountsWhatFindsNoRoom)
{
    // All four banks sent at once (1,024 dumps and names), and a 64 KiB SysEx: everything is held
    // until it is due, then sent whole and in order.
    juce::MidiBuffer banks;
    for (int i = 0; i < 512; ++i)
    {
        Bytes dump (228, (juce::uint8) (i % 128));
        dump.front() = 0xF0;
        dump.back() = 0xF7;
        Bytes name (24, 0x41);
        name.front() = 0xF0;
        name.back() = 0xF7;
        banks.addEvent (dump.data(), (int) dump.size(), 2 * i);
        banks.addEvent (name.data(), (int) name.size(), 2 * i + 1);
    }
    Bytes longest (TimedMidiSender::maxMessageSize, 0x22);
    longest.front() = 0xF0;
    longest.back() = 0xF7;

    EXPECT_EQ (sender.send (banks, 2000.0, 1000.0), 0);
    EXPECT_TRUE (sender.send (longest.data(), (int) longest.size(), 4000.0));
    const auto out = at (5000.0, 1025, 5000);
    ASSERT_EQ (out.size(), 1025u);
    EXPECT_EQ (out[1022].size(), 228u);
    EXPECT_EQ (out[1022][1], (juce::uint8) (511 % 128));
    EXPECT_EQ (out.back(), longest);
    EXPECT_EQ (sender.droppedCount(), 0);

    // Far in the future, nothing leaves: once the thread's list and the ring are full, a message
    // is refused and counted.
    Bytes tooLong (TimedMidiSender::maxMessageSize + 1, 0x00);
    tooLong.front() = 0xF0;
    tooLong.back() = 0xF7;
    EXPECT_FALSE (sender.send (tooLong.data(), (int) tooLong.size(), 0.0));
    EXPECT_EQ (sender.droppedCount(), 1);

    int accepted = 0;
    while (accepted < 100 && sender.send (longest.data(), (int) longest.size(), 1.0e9))
        ++accepted;

    EXPECT_GE (accepted, TimedMidiSender::ringBytes / (TimedMidiSender::maxMessageSize + 12));
    EXPECT_LT (accepted, 100);
    EXPECT_EQ (sender.droppedCount(), 2);
}
