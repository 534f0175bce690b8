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
    std::vector<Bytes> at (double ms, size_t count, int waitMs = 1000)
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
    EXPECT_TRUE (sender.send (block ({ { 0, { 0xF8 } }, { 10, { 0xFB } } }), 1010.0, 1000.0));
    EXPECT_TRUE (sender.send (block ({ { 0, { 0x90, 60, 1 } }, { 0, { 0x80, 60, 0 } } }), 1015.0, 1000.0));
    EXPECT_TRUE (sender.send (block ({ { 48, { 0xFC } } }), 1000.0, 48000.0));   // 1 ms at 48 kHz

    EXPECT_EQ (at (1000.5, 1, 20), std::vector<Bytes> {});
    EXPECT_EQ (at (1001.0, 1), (std::vector<Bytes> { { 0xFC } }));
    EXPECT_EQ (at (1015.0, 4), (std::vector<Bytes> { { 0xFC }, { 0xF8 }, { 0x90, 60, 1 }, { 0x80, 60, 0 } }));
    EXPECT_EQ (at (1020.0, 5).back(), (Bytes { 0xFB }));
}

TEST_F (SenderTest, AFullRingDropsAndSaysSo)
{
    juce::MidiBuffer many;
    for (int i = 0; i < TimedMidiSender::capacity * 3; ++i)
        many.addEvent (juce::MidiMessage::midiClock(), i);

    // Far in the future: the thread can take only what its waiting list holds.
    EXPECT_FALSE (sender.send (many, 1.0e9, 1000.0));

    const Bytes tooLong (TimedMidiSender::maxMessageSize + 1, 0x00);
    Bytes sysex = tooLong;
    sysex.front() = 0xF0;
    sysex.back() = 0xF7;
    EXPECT_FALSE (sender.send (block ({ { 0, sysex } }), 0.0, 1000.0));
}
