#include "core/AudioThread.h"
#include "core/MIDI_PORTS_Control.h"
#include "core/TimedMidiSender.h"
#include "tests/allocations/AllocationCounter.h"
#include "tests/allocations/MutexCounter.h"
#include "tests/support/FakePlatform.h"

#include <gtest/gtest.h>

#include <thread>

// The host's audio thread hands every kind of message it sends to the system's timed sender
// without allocating or locking a mutex (telling the audio thread included), from its first block
// on: thru one message at a time, clock blocks, a controller and a host SysEx of the longest length.
TEST (AudioThreadSends, HandOversAllocateNothingAndLockNoMutex)
{
    FakePlatform platform;
    platform.midi.recordSends = false;
    platform.midi.timedSenders = true;
    platform.midi.addDevices (1);
    MIDI_PORTS_Control ports (platform.midi, platform);
    ports.updateDeviceList (false);
    ports.openOutput (0);
    ASSERT_TRUE (ports.outputOpen);

    std::vector<juce::uint8> sysex ((size_t) TimedMidiSender::maxMessageSize, 0x11);
    sysex.front() = 0xF0;
    sysex.back() = 0xF7;
    juce::MidiBuffer clock;
    for (int i = 0; i < 8; ++i)
        clock.addEvent (juce::MidiMessage::midiClock(), i * 60);

    long allocations = -1, mutexLocks = -1;

    std::thread ([&]
    {
        AudioThread::markCurrent();
        const auto before = allocationsOnThisThread();
        const auto locksBefore = mutexLocksOnThisThread();
        const auto now = juce::Time::getMillisecondCounterHiRes();

        for (juce::uint8 i = 0; i < 100; ++i)
        {
            const juce::uint8 note[] { 0x90, i, 100 };
            ports.sendMessageAt (MidiOrigin::hostPlay, note, 3, now + i);
            ports.sendBlock (MidiOrigin::hostPlay, clock, now + i, 48000.0);
            ports.sendController (MidiOrigin::hostPlay, 1, 1, i);
        }

        ports.sendMessageAt (MidiOrigin::hostPlay, sysex.data(), (int) sysex.size(), now);
        allocations = allocationsOnThisThread() - before;
        mutexLocks = mutexLocksOnThisThread() - locksBefore;
    }).join();

    EXPECT_EQ (allocations, 0);
    EXPECT_EQ (mutexLocks, 0);
    EXPECT_EQ (ports.takeDroppedCount(), 0);
}
