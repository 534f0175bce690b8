#include "core/TimedMidiSender.h"

TimedMidiSender::TimedMidiSender (Sink sinkToUse, Clock clockToUse)
    : juce::Thread ("MIDI output"), sink (std::move (sinkToUse)), clock (std::move (clockToUse)),
      ring ((size_t) capacity)
{
    waiting.reserve ((size_t) capacity);
    startThread (juce::Thread::Priority::high);
}

TimedMidiSender::~TimedMidiSender()
{
    signalThreadShouldExit();
    wake.signal();
    stopThread (2000);
}

bool TimedMidiSender::send (const juce::MidiBuffer& buffer, double startMs, double samplesPerSecond)
{
    if (samplesPerSecond <= 0.0)
        return false;

    auto allTaken = true;

    {
        const juce::SpinLock::ScopedLockType sl (writeLock);

        for (const auto metadata : buffer)
        {
            if (metadata.numBytes > maxMessageSize || fifo.getFreeSpace() == 0)
            {
                allTaken = false;
                continue;
            }

            fifo.write (1).forEach ([&] (int slot)
            {
                auto& entry = ring[(size_t) slot];
                entry.timeMs = startMs + 1000.0 * metadata.samplePosition / samplesPerSecond;
                entry.size = metadata.numBytes;
                std::copy (metadata.data, metadata.data + metadata.numBytes, entry.bytes.begin());
            });
        }
    }

    wake.signal();
    return allTaken;
}

void TimedMidiSender::takeFromRing()
{
    const auto room = (int) (waiting.capacity() - waiting.size());

    fifo.read (juce::jmin (room, fifo.getNumReady())).forEach ([this] (int slot)
    {
        const auto& entry = ring[(size_t) slot];
        const auto after = std::upper_bound (waiting.begin(), waiting.end(), entry.timeMs,
                                             [] (double t, const Entry& e) { return t < e.timeMs; });
        waiting.insert (after, entry);
    });
}

void TimedMidiSender::run()
{
    while (! threadShouldExit())
    {
        takeFromRing();

        const auto now = clock();
        auto due = waiting.begin();

        while (due != waiting.end() && due->timeMs <= now)
        {
            sink (juce::MidiMessage (due->bytes.data(), due->size));
            ++due;
        }

        waiting.erase (waiting.begin(), due);

        // Wake for the next message due, for new messages, or at least every 100 ms.
        const auto untilNext = waiting.empty() ? 100.0 : juce::jlimit (0.0, 100.0, waiting.front().timeMs - now);
        wake.wait (juce::jmax (1, (int) untilNext));
    }
}
