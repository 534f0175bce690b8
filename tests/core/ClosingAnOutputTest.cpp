#include "core/ConnectionSetup.h"
#include "core/VorlanAudioProcessor.h"
#include "tests/support/FakePlatform.h"
#include "tests/support/HostAudioThread.h"
#include "tests/support/PumpUntil.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <mutex>
#include <thread>

JUCE_BEGIN_IGNORE_WARNINGS_GCC_LIKE ("-Wdeprecated-declarations")

namespace
{
using Bytes = std::vector<juce::uint8>;

// What each device got from the sending threads of its outputs, kept after they close.
class DeviceLog
{
public:
    void sent (const juce::String& device, const juce::MidiMessage& m)
    {
        const std::lock_guard<std::mutex> g (lock);
        log[device].emplace_back (m.getRawData(), m.getRawData() + m.getRawDataSize());
    }

    std::vector<Bytes> of (const juce::String& device) const
    {
        const std::lock_guard<std::mutex> g (lock);
        const auto found = log.find (device);
        return found != log.end() ? found->second : std::vector<Bytes> {};
    }

    // The notes the device still sounds, as channel * 128 + note: the note-ons it got minus the
    // note-offs (velocity 0 included), each note-on counted.
    std::vector<int> sounding (const juce::String& device) const
    {
        std::map<int, int> held;

        for (const auto& bytes : of (device))
        {
            const auto m = juce::MidiMessage (bytes.data(), (int) bytes.size());
            const auto key = (m.getChannel() - 1) * 128 + m.getNoteNumber();

            if (m.isNoteOn())
                ++held[key];
            else if (m.isNoteOff() && held[key] > 0)
                --held[key];
        }

        std::vector<int> notes;
        for (const auto& [key, count] : held)
            notes.insert (notes.end(), (size_t) count, key);
        return notes;
    }

private:
    mutable std::mutex lock;
    std::map<juce::String, std::vector<Bytes>> log;
};

enum class Closing { portChanged, portSetToNone, samePortAgain, pluginDeleted, portChangedWhileLockHeld };

struct Way
{
    const char* name;
    Closing closing;
};

// A processor that forwards the host's notes with a latency delay to the first of two devices,
// whose outputs send through the system's timed sender on the platform's clock.
struct Rig
{
    explicit Rig (int latencyMs) : latency (latencyMs)
    {
        platform.midi.addDevices (2);
        platform.midi.timedSenders = true;
        platform.midi.senderClock = [this] { return platform.millisecondCounterHiRes(); };
        platform.midi.onTimedSend = [this] (const juce::String& device, const juce::MidiMessage& m) { devices.sent (device, m); };

        processor = std::make_unique<VorlanAudioProcessor> (platform);
        processor->setRateAndBufferSizeDetails (48000.0, 512);
        processor->prepareToPlay (48000.0, 512);
        state().thruHostToOut = true;
        state().latencyPreset = MidiCntrState::userPreset;
        state().userDelays[6] = latencyMs;
        ConnectionSetup::choosePort (state(), false, { "Port 1", "id1" });
    }

    MidiCntrState& state() { return processor->controllerState; }

    // One block of host MIDI on the host's audio thread.
    ::testing::AssertionResult play (const std::vector<Bytes>& messages)
    {
        juce::MidiBuffer midi;
        for (const auto& bytes : messages)
            midi.addEvent (bytes.data(), (int) bytes.size(), 0);

        if (audio.run ([&]
        {
            juce::AudioBuffer<float> buffer (2, 512);
            buffer.clear();
            processor->processBlock (buffer, midi);
        }))
            return ::testing::AssertionSuccess();

        return ::testing::AssertionFailure() << "the audio thread waited";
    }

    // Moves the platform's clock, which the timed senders follow, by the latency delay.
    void latencyPasses() { platform.now += (juce::uint32) latency; }

    const int latency;
    DeviceLog devices;   // outlives every output
    FakePlatform platform;
    std::unique_ptr<VorlanAudioProcessor> processor;
    HostAudioThread audio;
};

// Another thread holding the state lock until let go, as a bank transfer's thread would.
class LockHolder
{
public:
    explicit LockHolder (const StateLock& lockToHold)
        : thread ([this, &lockToHold]
          {
              const StateLock::ScopedLockType sl (lockToHold);
              holding = true;
              while (! letGo)
                  std::this_thread::yield();
          })
    {
    }

    ~LockHolder()
    {
        letGo = true;
        thread.join();
    }

    bool holds() const { return holding; }

private:
    std::atomic<bool> holding { false }, letGo { false };
    std::thread thread;
};
} // namespace

// Notes sounding through an output, one of them with its note-off still inside the latency delay
// (after a program change), and the output closes in each way a user or host closes it: the old
// device is left sounding no note.
TEST (ClosingAnOutput, LeavesNoNoteSoundingOnTheOldDevice)
{
    const Bytes programChange { 0xC0, 5 }, noteOff60 { 0x80, 60, 0 };

    const Way ways[] = {
        { "port changed", Closing::portChanged },
        { "port set to none", Closing::portSetToNone },
        { "same port chosen again", Closing::samePortAgain },
        { "plug-in deleted", Closing::pluginDeleted },
        { "port changed while another thread holds the state lock", Closing::portChangedWhileLockHeld },
    };

    for (const auto& [name, closing] : ways)
    {
        for (const auto latency : { 20, 64, 128, 200 })
        {
            SCOPED_TRACE (std::string (name) + ", latency " + std::to_string (latency) + " ms");
            Rig rig (latency);

            ASSERT_TRUE (rig.play ({ { 0x90, 60, 100 }, { 0x91, 62, 90 } }));
            rig.latencyPasses();
            ASSERT_TRUE (pumpUntil ([&] { return rig.devices.sounding ("id1").size() == 2; }, "both notes to sound"));

            std::unique_ptr<LockHolder> holder;
            if (closing == Closing::portChangedWhileLockHeld)
            {
                holder = std::make_unique<LockHolder> (rig.state().stateLock);
                ASSERT_TRUE (pumpUntil ([&] { return holder->holds(); }, "another thread to hold the state lock"));
            }

            ASSERT_TRUE (rig.play ({ programChange, noteOff60 }));

            switch (closing)
            {
                case Closing::portChanged:
                case Closing::portChangedWhileLockHeld:
                    ConnectionSetup::choosePort (rig.state(), false, { "Port 2", "id2" });
                    break;
                case Closing::portSetToNone:
                    ConnectionSetup::choosePort (rig.state(), false, { ConnectionSetup::noPort, {} });
                    break;
                case Closing::samePortAgain:
                    ConnectionSetup::choosePort (rig.state(), false, { "Port 1", "id1" });
                    break;
                case Closing::pluginDeleted:
                    rig.processor.reset();
                    break;
            }

            EXPECT_EQ (rig.devices.sounding ("id1"), std::vector<int> {});

            // The note-off that waited behind the program change reaches the new port later.
            if (holder != nullptr)
            {
                holder.reset();
                rig.latencyPasses();
                rig.latencyPasses();
                EXPECT_TRUE (pumpUntil ([&] { return rig.devices.of ("id2") == std::vector<Bytes> { { 0xB0, 32, 0 }, programChange, noteOff60 }; },
                                        "the waiting selection and note-off on the new port"));
            }
        }
    }
}

JUCE_END_IGNORE_WARNINGS_GCC_LIKE
