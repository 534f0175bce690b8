#include "core/TimedMidiSender.h"

#include "core/AudioThread.h"

namespace
{
// Copies bytes into the two parts of a ring region that may wrap round the ring's end.
void copyInto (juce::uint8* ring, const juce::AbstractFifo::ScopedWrite& region, int offset,
               const void* source, int size)
{
    const auto* bytes = static_cast<const juce::uint8*> (source);

    for (int i = 0; i < size; ++i)
    {
        const auto at = offset + i;
        ring[at < region.blockSize1 ? region.startIndex1 + at : region.startIndex2 + at - region.blockSize1] = bytes[i];
    }
}
}

TimedMidiSender::TimedMidiSender (Sink sinkToUse, Clock clockToUse)
    : juce::Thread ("MIDI output"), sink (std::move (sinkToUse)), clock (std::move (clockToUse)),
      ring ((size_t) ringBytes)
{
    startThread (juce::Thread::Priority::high);
}

TimedMidiSender::~TimedMidiSender()
{
    signalThreadShouldExit();
    wake.signal();
    stopThread (2000);
}

bool TimedMidiSender::queue (const juce::uint8* data, int size, double timeMs)
{
    constexpr auto headerSize = (int) sizeof (Header);

    if (data == nullptr || size <= 0 || size > maxMessageSize || fifo.getFreeSpace() < headerSize + size)
    {
        ++dropped;
        return false;
    }

    const Header header { timeMs, size };
    const juce::AbstractFifo::ScopedWrite region (fifo, headerSize + size);
    copyInto (ring.data(), region, 0, &header, headerSize);
    copyInto (ring.data(), region, headerSize, data, size);
    return true;
}

int TimedMidiSender::send (const juce::MidiBuffer& buffer, double startMs, double samplesPerSecond)
{
    if (samplesPerSecond <= 0.0)
        return buffer.getNumEvents();

    auto notTaken = 0;

    {
        lockRing();

        for (const auto metadata : buffer)
            if (! queue (metadata.data, metadata.numBytes, startMs + 1000.0 * metadata.samplePosition / samplesPerSecond))
                ++notTaken;

        writeLock.exit();
    }

    wakeIfSleeping();
    return notTaken;
}

bool TimedMidiSender::send (const juce::uint8* data, int size, double timeMs)
{
    bool taken;

    {
        lockRing();
        taken = queue (data, size, timeMs);
        writeLock.exit();
    }

    wakeIfSleeping();
    return taken;
}

void TimedMidiSender::lockRing()
{
    if (writeLock.tryEnter())
        return;

    if (AudioThread::isCurrent())
        ++audioWaits;

    writeLock.enter();
}

void TimedMidiSender::wakeIfSleeping()
{
    if (sleeping.exchange (false))
        wake.signal();
}

void TimedMidiSender::readFromRing (void* destination, int size)
{
    auto* bytes = static_cast<juce::uint8*> (destination);
    const juce::AbstractFifo::ScopedRead region (fifo, size);

    for (int i = 0; i < region.blockSize1; ++i)
        bytes[i] = ring[(size_t) (region.startIndex1 + i)];

    for (int i = 0; i < region.blockSize2; ++i)
        bytes[region.blockSize1 + i] = ring[(size_t) (region.startIndex2 + i)];
}

void TimedMidiSender::takeFromRing()
{
    // Writers publish whole messages, header and bytes at once.
    while (waitingSize < waitingBytes && fifo.getNumReady() >= (int) sizeof (Header))
    {
        Header header {};
        readFromRing (&header, (int) sizeof (Header));

        juce::HeapBlock<juce::uint8> bytes ((size_t) header.size);
        readFromRing (bytes.get(), header.size);

        const auto after = std::upper_bound (waiting.begin(), waiting.end(), header.timeMs,
                                             [] (double t, const Waiting& w) { return t < w.timeMs; });
        waiting.insert (after, { header.timeMs, juce::MidiMessage (bytes.get(), header.size) });
        waitingSize += header.size;
    }
}

void TimedMidiSender::run()
{
    while (! threadShouldExit())
    {
        // From here a message queued that this turn does not take makes the sleep below end at once.
        sleeping = true;
        takeFromRing();

        const auto now = clock();
        auto due = waiting.begin();

        while (due != waiting.end() && due->timeMs <= now)
        {
            sink (due->message);
            waitingSize -= due->message.getRawDataSize();
            ++due;
        }

        waiting.erase (waiting.begin(), due);

        // Wake for the next message due, for new messages, or at least every 100 ms.
        const auto untilNext = waiting.empty() ? 100.0 : juce::jlimit (0.0, 100.0, waiting.front().timeMs - now);
        wake.wait (juce::jmax (1, (int) untilNext));
    }
}
